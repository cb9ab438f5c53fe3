#pragma once
// Interleaving of samples that need no conversion: the host already hands them in the file's encoding.
#include <cstddef>
#include <cstdint>

namespace varn {

// Interleaves frameCount frames of channelCount channels of stored items (bytesPerSample 1, 2, 3, 4 or 8 bytes
// each), all channels in one pass: sources[c] points at channel c's items back to back, and frame f's item of
// channel c goes to item f × channelCount + c of destination. Items are copied unchanged; any other item size,
// or a channel count below 1, copies nothing.
void interleaveStored(const void* const* sources, std::byte* destination, std::uint32_t frameCount,
                      std::int32_t channelCount, std::uint32_t bytesPerSample);

}  // namespace varn
