#include "plugin/VarnWavInterface.h"

namespace varn {

// Not offered yet.
std::int32_t VarnWavInterface::writeSamples(WaveFileWrapper*, varnapi::WriteSamplesRequest*) { return kResultNotSupported; }

}  // namespace varn
