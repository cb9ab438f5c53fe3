/*
 * Turns a WaveFormat into the bytes of a "fmt " payload, held in memory; nothing is written to a
 * file here. The channel labels and the format kind decide the layout first, because that choice
 * sets the buffer size, the format tag and where the extra format bytes start. The label walk that
 * yields the channel mask serves twice: its match result helps choose the layout, and its mask is
 * stored when the layout is extensible. No state is kept between calls.
 */
#include "wave/FormatChunkEncoder.h"

#include <algorithm>

#include "tovcore/Guid.h"
#include "tovmediatypes/ChannelLayouts.h"
#include "wave/ChannelMask.h"
#include "wave/ChunkLayouts.h"
#include "wave/FormatGuids.h"
#include "wave/LittleEndian.h"

namespace varn {

namespace {

namespace fc = format_chunk;

bool isFloatKind(std::int32_t formatKind) { return formatKind == kFormatFloat || formatKind == kFormatAmbisonicFloat; }

// Any kind without a case of its own is labelled as PCM, so a new format kind needs a case here.
const char* subFormatText(std::int32_t formatKind) {
  switch (formatKind) {
    case kFormatFloat: return kSubFormatFloat;
    case kFormatAmbisonicPCM: return kSubFormatAmbisonicPCM;
    case kFormatAmbisonicFloat: return kSubFormatAmbisonicFloat;
    default: return kSubFormatPCM;
  }
}

// Lists of different lengths compare unequal, because both ends are passed to std::equal.
bool sameLabels(const std::vector<std::uint32_t>& labels, const tovmediatypes::ChannelLayout& layout) {
  return std::equal(labels.begin(), labels.end(), layout.begin(), layout.end(),
                    [](std::uint32_t label, const tovmediatypes::AudioChannelDescription& channel) {
                      return label == channel.label;
                    });
}

// The first three fields are stored little-endian, so a data1 of 0x00000001 becomes 01 00 00 00;
// the eight data4 bytes keep their order.
void writeGuid(std::span<std::byte> bytes, std::size_t offset, const tovcore::Guid& guid) {
  writeLE<std::uint32_t>(bytes, offset + guid_layout::kData1, guid.data1);
  writeLE<std::uint16_t>(bytes, offset + guid_layout::kData2, guid.data2);
  writeLE<std::uint16_t>(bytes, offset + guid_layout::kData3, guid.data3);
  for (std::size_t i = 0; i < guid.data4.size(); ++i)
    bytes[offset + guid_layout::kData4 + i] = std::byte{guid.data4[i]};
}

}  // namespace

OrderedChannelMask orderedChannelMask(const std::vector<std::uint32_t>& labels) {
  OrderedChannelMask result;
  std::size_t position = 0;
  std::size_t matched = 0;
  // A match leaves position where it is, so a repeated label sets the same bit again and still
  // counts as matched. Labels at table rows 0, 2, 1 give mask 0b101 with two of three matched.
  for (const std::uint32_t label : labels) {
    while (position < kChannelMaskLabels.size() && kChannelMaskLabels[position] != label) ++position;
    if (position == kChannelMaskLabels.size()) break;
    result.mask |= 1u << position;
    ++matched;
  }
  // An empty list counts as fully matched, with mask 0.
  result.allMatched = matched == labels.size();
  return result;
}

bool needsExtensibleLayout(const WaveFormat& format) {
  // Ambisonic kinds pass even with unmatched labels, since their sub-format GUID has a place only
  // in the extensible layout.
  if (!orderedChannelMask(format.channelLabels).allMatched && !isAmbisonicKind(format.formatKind)) return false;
  if (sameLabels(format.channelLabels, tovmediatypes::CreateStereoChannelLayout())) return false;
  if (sameLabels(format.channelLabels, tovmediatypes::CreateMonoChannelLayout())) return false;
  return true;
}

std::vector<std::byte> encodeFormatChunk(const WaveFormat& format) {
  const bool extensible = needsExtensibleLayout(format);
  const std::size_t extraCount = format.extraFormatBytes.size();
  const std::size_t headSize = extensible ? fc::kExtensibleSize : fc::kPlainSize;
  std::vector<std::byte> payload(headSize + extraCount);

  // The stored fields are as wide as the format chunk says; wider values are cut like the products are.
  const auto channels = static_cast<std::uint32_t>(format.channelCount);
  const std::uint16_t tag = extensible ? kTagExtensible : (isFloatKind(format.formatKind) ? kTagFloat : kTagPCM);
  writeLE<std::uint16_t>(payload, fc::kTag, tag);
  writeLE<std::uint16_t>(payload, fc::kChannels, static_cast<std::uint16_t>(channels));
  writeLE<std::uint32_t>(payload, fc::kSampleRate, format.sampleRate);
  // Unsigned arithmetic wraps without error, so limits must be checked beforehand. Two channels of
  // 3 bytes at 48000 give a byte rate of 288000 and a block align of 6.
  writeLE<std::uint32_t>(payload, fc::kByteRate, format.sampleRate * channels * format.bytesPerSample);
  writeLE<std::uint16_t>(payload, fc::kBlockAlign, static_cast<std::uint16_t>(channels * format.bytesPerSample));
  writeLE<std::uint16_t>(payload, fc::kBitsPerSample, static_cast<std::uint16_t>(format.bitsPerSample));
  if (extensible) {
    // The extra size covers the extensible fields as well as the caller's bytes, so a reader can
    // find the end of both.
    writeLE<std::uint16_t>(payload, fc::kExtraSize, static_cast<std::uint16_t>(fc::kExtensibleFields + extraCount));
    writeLE<std::uint16_t>(payload, fc::kValidBits, static_cast<std::uint16_t>(format.validBits));
    // For ambisonic kinds this may hold only the bits matched before the first mismatch.
    writeLE<std::uint32_t>(payload, fc::kChannelMask, orderedChannelMask(format.channelLabels).mask);
    writeGuid(payload, fc::kSubFormat, tovcore::Guid(subFormatText(format.formatKind)));
  } else {
    writeLE<std::uint16_t>(payload, fc::kExtraSize, static_cast<std::uint16_t>(extraCount));
  }
  for (std::size_t i = 0; i < extraCount; ++i) payload[headSize + i] = std::byte{format.extraFormatBytes[i]};
  return payload;
}

}  // namespace varn
