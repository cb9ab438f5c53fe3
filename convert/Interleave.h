#pragma once
// Interleaving of samples that need no conversion: the host already hands them in the file's encoding.
#include <cstddef>
#include <cstdint>

namespace varn {

// Copies frameCount contiguous stored items of one channel (bytesPerSample 1, 2, 3, 4 or 8 bytes each) into
// interleaved position: destination points at the channel's item in the first frame, stride is the number of
// items per frame (at least 1). Items are copied unchanged; any other item size or stride copies nothing.
void interleaveStored(const std::byte* source, std::byte* destination, std::uint32_t frameCount,
                      std::int32_t stride, std::uint32_t bytesPerSample);

}  // namespace varn
