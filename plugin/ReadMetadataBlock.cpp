#include "plugin/VarnWavInterface.h"

namespace varn {

// Not offered yet.
std::int32_t VarnWavInterface::readMetadataBlock(WaveFileWrapper*, std::int32_t, std::int64_t, std::int64_t, void*) {
  return kResultNotSupported;
}

}  // namespace varn
