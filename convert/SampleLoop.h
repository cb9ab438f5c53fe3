#pragma once
// The loops every converter runs: out of interleaved frames one channel at a time, into them all channels at once.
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
#include <utility>

#include "wave/LittleEndian.h"

namespace varn {

// The unsigned integer with the size of Item, for byte-order work on floats.
template <typename Item>
using ItemBits =
    std::conditional_t<sizeof(Item) == 8, std::uint64_t,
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

// The loop of every converter out of interleaved frames: frame i of one channel is read with read(i, at), turned into an Out by
// convert, and written with write(i, at, value). One side is contiguous (indexed by i), the other (kSide)
// interleaved: at = i * stride * kStridedItemBytes is the byte offset of frame i's item there.
// stride: items per frame, at least 1 (the channel count).
template <Interleaved kSide, typename Out, std::size_t kStridedItemBytes, typename Read, typename Convert,
          typename Write>
inline void stridedLoop(std::uint32_t frameCount, std::int32_t stride, Read read, Convert convert, Write write) {
  switch (stride) {
    case 1: stridedLoopFixed<kSide, Out, kStridedItemBytes, 1>(frameCount, stride, read, convert, write); return;
    case 2: stridedLoopFixed<kSide, Out, kStridedItemBytes, 2>(frameCount, stride, read, convert, write); return;
    default: stridedLoopFixed<kSide, Out, kStridedItemBytes, 0>(frameCount, stride, read, convert, write); return;
  }
}

// The loop of every converter into interleaved frames: all channels of a block in one pass, so that the block
// is written once, front to back, instead of once per channel with gaps. sources[c] is channel c's contiguous
// buffer; read(sources[c], i) gives its frame i, convert turns that into an Out, stored as an item of frame i.
//
// kChannels > 0 fixes the channel count at compile time (mono and stereo): the channel addresses are held in
// locals, so that the compiler sees plain streams, and a block of kBlockFrames whole frames is staged in a
// local array and stored in one move. 0 takes the count at run time and walks a block of frames one channel
// at a time, so that each source is read in runs while the writes stay within the block.
template <typename Out, std::int32_t kChannels, typename Read, typename Convert>
inline void interleavingLoopFixed(std::uint32_t frameCount, std::size_t channels, const void* const* sources,
                                  std::byte* destination, Read& read, Convert& convert) {
  if constexpr (kChannels > 0) {
    constexpr auto kCount = static_cast<std::size_t>(kChannels);
    const void* channel[kCount];
    for (std::size_t c = 0; c < kCount; ++c) channel[c] = sources[c];
    // Each frame's channels spelt out one by one: a loop over them here would keep the vectorizer away.
    // clang-format 14 would read the template lambda's parameter as a product.
    // clang-format off
    const auto convertFrame = [&]<std::size_t... kC>(Out* frame, std::size_t i, std::index_sequence<kC...>) {
      ((frame[kC] = convert(read(channel[kC], i))), ...);
    };
    // clang-format on
    std::size_t i = 0;
    for (; i + kBlockFrames <= frameCount; i += kBlockFrames) {
      Out out[kBlockFrames * kCount];
      for (std::size_t k = 0; k < kBlockFrames; ++k) {
        convertFrame(out + k * kCount, i + k, std::make_index_sequence<kCount>{});
      }
      std::byte* at = destination + i * kCount * sizeof(Out);
      if constexpr (std::endian::native == std::endian::little) {
        std::memcpy(at, out, sizeof out);
      } else {
        for (std::size_t n = 0; n < kBlockFrames * kCount; ++n) storeItem<Out>(at + n * sizeof(Out), out[n]);
      }
    }
    for (; i < frameCount; ++i) {
      for (std::size_t c = 0; c < kCount; ++c) {
        storeItem<Out>(destination + (i * kCount + c) * sizeof(Out), convert(read(channel[c], i)));
      }
    }
  } else {
    const std::size_t frameBytes = channels * sizeof(Out);
    for (std::size_t first = 0; first < frameCount; first += kBlockFrames) {
      const std::size_t end = first + kBlockFrames < frameCount ? first + kBlockFrames : frameCount;
      for (std::size_t c = 0; c < channels; ++c) {
        const void* channel = sources[c];
        std::byte* at = destination + c * sizeof(Out);
        for (std::size_t i = first; i < end; ++i) storeItem<Out>(at + i * frameBytes, convert(read(channel, i)));
      }
    }
  }
}

// channels: items per frame, at least 1 (nothing is written otherwise).
template <typename Out, typename Read, typename Convert>
inline void interleavingLoop(std::uint32_t frameCount, std::int32_t channels, const void* const* sources,
                             std::byte* destination, Read read, Convert convert) {
  switch (channels) {
    case 1: interleavingLoopFixed<Out, 1>(frameCount, 1, sources, destination, read, convert); return;
    case 2: interleavingLoopFixed<Out, 2>(frameCount, 2, sources, destination, read, convert); return;
    default:
      if (channels < 1) return;
      interleavingLoopFixed<Out, 0>(frameCount, static_cast<std::size_t>(channels), sources, destination, read,
                                    convert);
      return;
  }
}

}  // namespace varn
