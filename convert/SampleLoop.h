#pragma once
// The one loop every converter runs: it walks one channel of interleaved items, frame after frame.
//
// Items are moved between byte buffers and values with memcpy of the whole item, which compiles to a plain
// (unaligned) load or store on little-endian machines; the buffers are never cast to wider types. On a
// big-endian machine the bytes go through the container's little-endian helpers instead.
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <type_traits>

#include "wave/LittleEndian.h"

namespace varn {

// The unsigned integer with the size of Item, for byte-order work on floats.
template <typename Item>
using ItemBits = std::conditional_t<sizeof(Item) == 8, std::uint64_t,
                                    std::conditional_t<sizeof(Item) == 4, std::uint32_t,
                                                       std::conditional_t<sizeof(Item) == 2, std::uint16_t, std::uint8_t>>>;

template <typename Item>
inline Item loadItem(const std::byte* at) {
  static_assert(std::is_trivially_copyable_v<Item>);
  if constexpr (std::endian::native == std::endian::little) {
    Item value;
    std::memcpy(&value, at, sizeof(Item));
    return value;
  } else {
    return std::bit_cast<Item>(readLE<ItemBits<Item>>(std::span<const std::byte>(at, sizeof(Item)), 0));
  }
}

template <typename Item>
inline void storeItem(std::byte* at, Item value) {
  static_assert(std::is_trivially_copyable_v<Item>);
  if constexpr (std::endian::native == std::endian::little) {
    std::memcpy(at, &value, sizeof(Item));
  } else {
    writeLE(std::span<std::byte>(at, sizeof(Item)), 0, std::bit_cast<ItemBits<Item>>(value));
  }
}

// Which side of a loop holds the interleaved frames; the other side is one contiguous channel.
enum class Interleaved { kSource, kDestination };

// Converted values are staged in blocks of kBlockFrames in a local array before they are written: the fixed-size
// loop that fills the block vectorises even where the compiler would not vectorise a loop of unknown length, and
// it needs no proof that source and destination do not overlap.
inline constexpr std::size_t kBlockFrames = 16;

// kStride > 0 fixes the stride at compile time, so that the step is a constant (mono and stereo, the common
// cases); 0 takes it at run time.
template <Interleaved kSide, typename Out, std::size_t kStridedItemBytes, std::int32_t kStride, typename Read,
          typename Convert, typename Write>
inline void stridedLoopFixed(std::uint32_t frameCount, std::int32_t stride, Read& read, Convert& convert,
                             Write& write) {
  const std::size_t byteStep =
      (kStride > 0 ? static_cast<std::size_t>(kStride) : static_cast<std::size_t>(stride)) * kStridedItemBytes;
  std::size_t i = 0;
  // An interleaved source is read item by item whatever the loop does, and a block that gathers those scalar
  // reads is then loaded back as vectors, which stalls on store forwarding: frame by frame is faster there.
  if constexpr (kSide == Interleaved::kDestination || kStride == 1) {
    for (; i + kBlockFrames <= frameCount; i += kBlockFrames) {
      Out out[kBlockFrames];
      for (std::size_t k = 0; k < kBlockFrames; ++k) out[k] = convert(read(i + k, (i + k) * byteStep));
      for (std::size_t k = 0; k < kBlockFrames; ++k) write(i + k, (i + k) * byteStep, out[k]);
    }
  }
  for (; i < frameCount; ++i) write(i, i * byteStep, convert(read(i, i * byteStep)));
}

// The one loop of every converter: frame i of one channel is read with read(i, at), turned into an Out by
// convert, and written with write(i, at, value). One side is contiguous (indexed by i), the other (kSide)
// interleaved: at = i * stride * kStridedItemBytes is the byte offset of frame i's item there.
// stride: items per frame, at least 1 (the channel count).
template <Interleaved kSide, typename Out, std::size_t kStridedItemBytes, typename Read, typename Convert,
          typename Write>
inline void stridedLoop(std::uint32_t frameCount, std::int32_t stride, Read read, Convert convert, Write write) {
  switch (stride) {
    case 1:
      stridedLoopFixed<kSide, Out, kStridedItemBytes, 1>(frameCount, stride, read, convert, write);
      return;
    case 2:
      stridedLoopFixed<kSide, Out, kStridedItemBytes, 2>(frameCount, stride, read, convert, write);
      return;
    default:
      stridedLoopFixed<kSide, Out, kStridedItemBytes, 0>(frameCount, stride, read, convert, write);
      return;
  }
}

}  // namespace varn
