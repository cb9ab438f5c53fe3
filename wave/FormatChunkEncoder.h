#pragma once
// The "fmt " chunk payload of a file being written: plain layout when the channels need no mask, extensible
// layout (mask and sub-format GUID) otherwise.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "wave/WaveFormat.h"

namespace varn {

// The channel field and the block align (bytes of one frame) of the format chunk are 16 bits wide each; readers
// take the channel field as signed, so a count of 0x8000 or more would read back as negative.
inline constexpr std::uint64_t kMaxFormatChunkField = 0xFFFF;
inline constexpr std::uint64_t kMaxFormatChunkChannels = 0x7FFF;

// Whether a format chunk can say frames of channelCount samples of bytesPerSample bytes in a way a reader
// (ours among them) opens again: at least one channel, a channel field read back positive, a 16-bit block align.
constexpr bool frameFitsFormatChunk(std::uint64_t channelCount, std::uint32_t bytesPerSample) {
  return channelCount >= 1 && channelCount <= kMaxFormatChunkChannels &&
         channelCount * bytesPerSample <= kMaxFormatChunkField;
}

// The byte rate field (bytes a second: the rate times the block align) is 32 bits wide; a rate that would wrap
// it makes a file no reader takes as meant.
inline constexpr std::uint64_t kMaxFormatChunkByteRate = 0xFFFFFFFF;

constexpr bool byteRateFitsFormatChunk(std::uint32_t sampleRate, std::uint64_t channelCount,
                                       std::uint32_t bytesPerSample) {
  return std::uint64_t{sampleRate} * channelCount * bytesPerSample <= kMaxFormatChunkByteRate;
}

struct OrderedChannelMask {
  std::uint32_t mask = 0;
  bool allMatched = false;
};

// The mask of labels that follow the channel-mask table's order. The search position only moves forward, so
// a label out of order ends the match: that label and the rest count as unmatched. A label may repeat.
OrderedChannelMask orderedChannelMask(const std::vector<std::uint32_t>& labels);

// Plain unless some channel needs a position the plain layout cannot say: labels that are all in table order
// (and are not just the standard stereo or mono layout), or an ambisonic B-format file.
bool needsExtensibleLayout(const WaveFormat& format);

// The payload bytes. Throws tovcore::Error when a sub-format GUID does not parse.
std::vector<std::byte> encodeFormatChunk(const WaveFormat& format);

}  // namespace varn
