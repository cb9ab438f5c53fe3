#include "plugin/VarnWavInterface.h"

namespace varn {

// Not offered yet.
std::int32_t VarnWavInterface::startWriting(varnapi::WriteStartRequest*, WaveFileWrapper**) { return kResultNotSupported; }

}  // namespace varn
