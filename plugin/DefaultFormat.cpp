#include "plugin/VarnWavInterface.h"

namespace varn {

// Not offered yet.
std::int32_t VarnWavInterface::getDefaultFormat(varnapi::HostAudioFormat*) { return kResultNotSupported; }

}  // namespace varn
