#include "convert/Interleave.h"

#include <array>
#include <cstring>

#include "convert/SampleLoop.h"

namespace varn {

namespace {

template <std::size_t kBytes>
using StoredItem = std::array<std::byte, kBytes>;

// The bytes are copied, never interpreted, so byte order plays no part; a fixed-size memcpy becomes one move
// for 1, 2, 4 and 8 bytes and a short pair of moves for 3.
template <std::size_t kBytes>
void interleaveItems(const std::byte* source, std::byte* destination, std::uint32_t frameCount,
                     std::int32_t stride) {
  using Item = StoredItem<kBytes>;
  stridedLoop<Item, Item, kBytes>(
      frameCount, stride,
      [source](std::size_t i, std::size_t) {
        Item item;
        std::memcpy(item.data(), source + i * kBytes, kBytes);
        return item;
      },
      [](const Item& item) { return item; },
      [destination](std::size_t, std::size_t at, const Item& item) { std::memcpy(destination + at, item.data(), kBytes); });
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
