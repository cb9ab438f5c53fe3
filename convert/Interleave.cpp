#include "convert/Interleave.h"

#include <cstring>

#include "convert/SampleLoop.h"

namespace varn {

namespace {

// The bytes are copied, never interpreted. kStride > 0 fixes the stride at compile time (stereo, the common
// case), so that the step is a constant; 0 takes it at run time. Strides of 1 never come here: they are one
// memcpy.
template <std::size_t kBytes, std::size_t kStride>
void spreadItems(const std::byte* source, std::byte* destination, std::uint32_t frameCount, std::size_t stride) {
  const std::size_t step = (kStride > 0 ? kStride : stride) * kBytes;
  if constexpr (kBytes == 3) {
    // A 3-byte item has no single move, and the byte after it in the destination belongs to another channel,
    // which must stay untouched. Each item but the last is loaded with one 4-byte move (its own bytes and the
    // next item's first, which is ignored) and stored as 2 + 1 bytes; the last has no next item to load with.
    if (frameCount == 0) return;
    const std::size_t last = frameCount - 1;
    for (std::size_t i = 0; i < last; ++i) {
      const auto item = loadItem<std::uint32_t>(source + i * kBytes);
      std::byte* at = destination + i * step;
      storeItem<std::uint16_t>(at, static_cast<std::uint16_t>(item));
      at[2] = static_cast<std::byte>(item >> 16);
    }
    std::memcpy(destination + last * step, source + last * kBytes, kBytes);
  } else {
    // A fixed-size memcpy of 1, 2, 4 or 8 bytes is one move.
    for (std::size_t i = 0; i < frameCount; ++i) std::memcpy(destination + i * step, source + i * kBytes, kBytes);
  }
}

template <std::size_t kBytes>
void interleaveItems(const std::byte* source, std::byte* destination, std::uint32_t frameCount,
                     std::int32_t stride) {
  switch (stride) {
    case 1:
      std::memcpy(destination, source, std::size_t{frameCount} * kBytes);
      return;
    case 2:
      spreadItems<kBytes, 2>(source, destination, frameCount, 2);
      return;
    default:
      spreadItems<kBytes, 0>(source, destination, frameCount, static_cast<std::size_t>(stride));
      return;
  }
}

}  // namespace

void interleaveStored(const std::byte* source, std::byte* destination, std::uint32_t frameCount,
                      std::int32_t stride, std::uint32_t bytesPerSample) {
  if (stride < 1) return;
  switch (bytesPerSample) {
    case 1:
      interleaveItems<1>(source, destination, frameCount, stride);
      return;
    case 2:
      interleaveItems<2>(source, destination, frameCount, stride);
      return;
    case 3:
      interleaveItems<3>(source, destination, frameCount, stride);
      return;
    case 4:
      interleaveItems<4>(source, destination, frameCount, stride);
      return;
    case 8:
      interleaveItems<8>(source, destination, frameCount, stride);
      return;
    default:
      return;
  }
}

}  // namespace varn
