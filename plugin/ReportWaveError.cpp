#include "plugin/VarnWavInterface.h"

namespace varn {

// Not offered yet.
void VarnWavInterface::reportWaveError(const WaveError&) const {}

}  // namespace varn
