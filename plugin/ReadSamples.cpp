#include "plugin/VarnWavInterface.h"

namespace varn {

// Not offered yet.
std::int32_t VarnWavInterface::readSamples(WaveFileWrapper*, varnapi::ReadSamplesRequest*) { return kResultNotSupported; }

std::int32_t VarnWavInterface::readStoredSamples(WaveFileWrapper*, std::uint64_t, std::int64_t, void*) {
  return kResultNotSupported;
}

}  // namespace varn
