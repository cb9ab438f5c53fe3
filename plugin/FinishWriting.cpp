#include "plugin/VarnWavInterface.h"

namespace varn {

// Not offered yet.
std::int32_t VarnWavInterface::finishWriting(WaveFileWrapper*, std::uint8_t, varnapi::HostAudioFormat*) { return kResultNotSupported; }

}  // namespace varn
