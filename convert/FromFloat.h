#pragma once
// Converters from 32-bit float to the stored sample types the plug-in converts (2, 3, 10, 60, 61).
#include <cstddef>
#include <cstdint>

namespace varn {

// Converts frameCount contiguous floats of one channel into interleaved stored items. destination points at
// the channel's item in the first frame; stride is the number of items per frame (the channel count, at least
// 1; nothing is written otherwise). The items are written little-endian at any alignment. Scale convention:
// convert/SampleScale.h.
using FromFloatConverter = void (*)(const float* source, std::byte* destination, std::uint32_t frameCount,
                                    std::int32_t stride);

// The converter of a sample type, or nullptr for a type the host writes in its stored encoding (or an unknown one).
FromFloatConverter fromFloatConverter(std::int32_t sampleType);

}  // namespace varn
