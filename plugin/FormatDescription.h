#pragma once
#include <cstdint>

#include "tovcore/Text.h"

namespace varn {

// "Waveform Audio " and the display name of the sample type: how a file is described to the host when it is opened
// and when it is started.
tovcore::UString formatDescription(std::int32_t sampleType);

}  // namespace varn
