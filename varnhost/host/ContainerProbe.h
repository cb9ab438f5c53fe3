#pragma once
// The container of a file the plug-in opened, which the host API does not report: RIFF or RF64 from the first
// four bytes, and the number of "data" chunks, counted by a walk of the top-level chunk headers that follows
// the plug-in's reading rules (a host links no plug-in code; a test holds the two walks to the same answers
// over every crafted and fuzzed file). Every size is bounded by the end of the file, which ends the walk.
#include <cstdint>
#include <string>

namespace varnhost {

struct ContainerFacts {
  std::string container;  // "riff", "rf64", or "" when the file starts with neither
  std::uint64_t dataChunks = 0;
};

ContainerFacts probeContainer(const std::string& path);

}  // namespace varnhost
