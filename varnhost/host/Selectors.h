#pragma once
// The selectors of VarnInterface, as the host names them.
#include <cstdint>

namespace varnhost {

enum Selector : std::uint32_t {
  kSelectorDescribe = 0,
  kSelectorShutDown = 2,
  kSelectorOpen = 5,
  kSelectorFileInfo = 6,
  kSelectorReadSamples = 7,
  kSelectorReadStoredBytes = 8,
  kSelectorReadBlock = 10,
  kSelectorClose = 12,
  kSelectorDefaultFormat = 13,
  kSelectorDescribeExport = 14,
  kSelectorEditSettings = 15,
  kSelectorStartWriting = 17,
  kSelectorWriteSamples = 18,
  kSelectorFinishWriting = 19,
};

}  // namespace varnhost
