#include "plugin/VarnWavInterface.h"

namespace varn {

// Not offered yet.
std::int32_t VarnWavInterface::editSettings(varnapi::HostAudioFormat*, void*, std::int64_t, std::uint8_t*) {
  return kResultNotSupported;
}

}  // namespace varn
