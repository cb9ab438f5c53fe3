#pragma once
// Converters from 32-bit float to the stored sample types the plug-in converts (2, 3, 10, 60, 61).
#include <cstddef>
#include <cstdint>

namespace varn {

// Converts frameCount frames of channelCount channels into interleaved stored items, all channels in one pass:
// sources[c] points at frameCount contiguous floats of channel c, and frame f's item of channel c goes to item
// f × channelCount + c of destination. channelCount is at least 1 (nothing is written otherwise). The items are
// written little-endian at any alignment. Scale convention: convert/SampleScale.h.
using FromFloatConverter = void (*)(const void* const* sources, std::byte* destination, std::uint32_t frameCount,
                                    std::int32_t channelCount);

// The converter of a sample type, or nullptr for a type the host writes in its stored encoding (or an unknown one).
FromFloatConverter fromFloatConverter(std::int32_t sampleType);

}  // namespace varn
