#pragma once
// Converters from the stored sample types the plug-in converts (2, 3, 10, 60, 61) to 32-bit float.
#include <cstddef>
#include <cstdint>

namespace varn {

// Converts frameCount samples of one channel from interleaved stored bytes to float. source points at the
// channel's item in the first frame; stride is the number of items per frame (the channel count, at least 1;
// nothing is written otherwise); destination receives frameCount contiguous floats. The items are read
// little-endian from any alignment. Scale convention: convert/SampleScale.h.
using ToFloatConverter = void (*)(const std::byte* source, float* destination, std::uint32_t frameCount,
                                  std::int32_t stride);

// The converter of a sample type, or nullptr for a type the host reads in its stored encoding (or an unknown one).
ToFloatConverter toFloatConverter(std::int32_t sampleType);

}  // namespace varn
