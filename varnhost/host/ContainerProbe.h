#pragma once
// The container of a file the plug-in opened, which the host API does not report: RIFF or RF64 from the first
// four bytes, and the number of "data" chunks. The plug-in's settings text says whether there are several
// (LargeFileSupport 1); only then are the top-level chunk headers walked to count them, one 8-byte read each.
#include <cstdint>
#include <string>

namespace varnhost {

struct ContainerFacts {
  std::string container;  // "riff", "rf64", or "" when the file starts with neither
  std::uint64_t dataChunks = 0;
};

ContainerFacts probeContainer(const std::string& path, bool severalDataChunks);

}  // namespace varnhost
