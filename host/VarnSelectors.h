#pragma once
// The selectors a host passes to VarnInterface (VarnRequests.h), each with the request it hands over.
#include <cstdint>

namespace varnapi {

enum Selector : std::uint32_t {
  kSelectorDescribe = 0,          // PlugInInfoRequest; starts the module
  kSelectorShutDown = 2,          // no request; stops the module
  kSelectorOpen = 5,              // OpenFileRequest
  kSelectorFileInfo = 6,          // HostAudioFormat of the opened file
  kSelectorReadSamples = 7,       // ReadSamplesRequest: 32-bit float per channel
  kSelectorReadStoredBytes = 8,   // ReadSampleBytesRequest: the stored encoding
  kSelectorReadBlock = 10,        // ReadBlockRequest: metadata block bytes
  kSelectorClose = 12,            // no request
  kSelectorDefaultFormat = 13,    // HostAudioFormat to fill with the proposed export format
  kSelectorDescribeExport = 14,   // ExportDescriptionRequest
  kSelectorEditSettings = 15,     // SettingsDialogRequest
  kSelectorStartWriting = 17,     // WriteStartRequest
  kSelectorWriteSamples = 18,     // WriteSamplesRequest
  kSelectorFinishWriting = 19,    // WriteFinishRequest
};

}  // namespace varnapi
