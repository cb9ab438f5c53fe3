#include "convert/Interleave.h"

#include <cstring>

#include "convert/SampleLoop.h"

namespace varn {

namespace {

// Items of 1, 2, 4 and 8 bytes are moved as unsigned integers of their size: copied, never interpreted.
template <typename Bits>
void interleaveWords(const void* const* sources, std::byte* destination, std::uint32_t frameCount,
                     std::int32_t channelCount) {
  if (channelCount == 1) {
    std::memcpy(destination, sources[0], std::size_t{frameCount} * sizeof(Bits));
    return;
  }
  interleavingLoop<Bits>(
      frameCount, channelCount, sources, destination,
      [](const void* channel, std::size_t i) {
        return loadItem<Bits>(static_cast<const std::byte*>(channel) + i * sizeof(Bits));
      },
      [](Bits item) { return item; });
}

// A 3-byte item has no single move. In a stereo block of kBlockFrames frames staged locally, each item is
// loaded with one 4-byte move (its own bytes and the next item's first) and stored with one 4-byte move whose
// fourth byte the next store overwrites; the block then goes out in one move. A block never holds a source's
// last item, whose 4-byte load would read past its buffer; those frames go byte by byte.
void interleaveStereo24(const std::byte* left, const std::byte* right, std::byte* destination,
                        std::uint32_t frameCount) {
  constexpr std::size_t kItem = 3;
  constexpr std::size_t kFrame = 2 * kItem;
  std::size_t i = 0;
  for (; i + kBlockFrames < frameCount; i += kBlockFrames) {
    std::byte out[kBlockFrames * kFrame + 1];
    for (std::size_t k = 0; k < kBlockFrames; ++k) {
      storeItem<std::uint32_t>(out + k * kFrame, loadItem<std::uint32_t>(left + (i + k) * kItem));
      storeItem<std::uint32_t>(out + k * kFrame + kItem, loadItem<std::uint32_t>(right + (i + k) * kItem));
    }
    std::memcpy(destination + i * kFrame, out, kBlockFrames * kFrame);
  }
  for (; i < frameCount; ++i) {
    std::memcpy(destination + i * kFrame, left + i * kItem, kItem);
    std::memcpy(destination + i * kFrame + kItem, right + i * kItem, kItem);
  }
}

void interleave24(const void* const* sources, std::byte* destination, std::uint32_t frameCount,
                  std::int32_t channelCount) {
  constexpr std::size_t kItem = 3;
  if (channelCount == 2) {
    interleaveStereo24(static_cast<const std::byte*>(sources[0]), static_cast<const std::byte*>(sources[1]),
                       destination, frameCount);
    return;
  }
  const auto channels = static_cast<std::size_t>(channelCount);
  if (channels == 1) {
    std::memcpy(destination, sources[0], std::size_t{frameCount} * kItem);
    return;
  }
  for (std::size_t first = 0; first < frameCount; first += kBlockFrames) {
    const std::size_t end = first + kBlockFrames < frameCount ? first + kBlockFrames : frameCount;
    for (std::size_t c = 0; c < channels; ++c) {
      const auto* source = static_cast<const std::byte*>(sources[c]);
      for (std::size_t i = first; i < end; ++i) {
        std::memcpy(destination + (i * channels + c) * kItem, source + i * kItem, kItem);
      }
    }
  }
}

}  // namespace

void interleaveStored(const void* const* sources, std::byte* destination, std::uint32_t frameCount,
                      std::int32_t channelCount, std::uint32_t bytesPerSample) {
  if (channelCount < 1) return;
  switch (bytesPerSample) {
    case 1: interleaveWords<std::uint8_t>(sources, destination, frameCount, channelCount); return;
    case 2: interleaveWords<std::uint16_t>(sources, destination, frameCount, channelCount); return;
    case 3: interleave24(sources, destination, frameCount, channelCount); return;
    case 4: interleaveWords<std::uint32_t>(sources, destination, frameCount, channelCount); return;
    case 8: interleaveWords<std::uint64_t>(sources, destination, frameCount, channelCount); return;
    default: return;
  }
}

}  // namespace varn
