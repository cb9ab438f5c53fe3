/*
 * Turns the "fmt " chunk of a wave file into a WaveFormat. The file overload opens a stream and
 * hands it to the stream overload, which picks the chunk, limits its size and reads the payload;
 * the decoding itself works on bytes alone. The common fields are decoded first, because the
 * extensible and plain paths that follow use the tag and channel count and may replace the valid
 * bits set there.
 */
#include "wave/FormatChunkDecoder.h"

#include <algorithm>
#include <array>
#include <exception>
#include <vector>

#include "tovcore/ByteStreams.h"
#include "tovcore/Guid.h"
#include "wave/ChannelMask.h"
#include "wave/ChunkLayouts.h"
#include "wave/FormatGuids.h"
#include "wave/LittleEndian.h"

namespace varn {

namespace {

namespace fc = format_chunk;

struct SubFormat {
  const char* guid;
  FormatKind kind;
};

// Searched in this order; the first equal GUID gives the kind.
constexpr std::array<SubFormat, 7> kSubFormats{{
    {kSubFormatPCM, kFormatPCM},
    {kSubFormatFloat, kFormatFloat},
    {kSubFormatALaw, kFormatALaw},
    {kSubFormatMuLaw, kFormatMuLaw},
    {kSubFormatMSADPCM, kFormatMSADPCM},
    {kSubFormatAmbisonicPCM, kFormatAmbisonicPCM},
    {kSubFormatAmbisonicFloat, kFormatAmbisonicFloat},
}};

struct PlainTag {
  std::uint32_t tag;
  FormatKind kind;
};

constexpr std::array<PlainTag, 7> kPlainTags{{
    {1, kFormatPCM},
    {3, kFormatFloat},
    {2, kFormatMSADPCM},
    {17, kFormatIMAADPCM},
    {6, kFormatALaw},
    {7, kFormatMuLaw},
    {49, kFormatGSM610},
}};

// A u16 at offset when the payload holds it, else 0.
std::uint16_t fieldU16(std::span<const std::byte> payload, std::size_t offset) {
  return payload.size() >= offset + 2 ? readLE<std::uint16_t>(payload, offset) : std::uint16_t{0};
}

std::uint32_t fieldU32(std::span<const std::byte> payload, std::size_t offset) {
  return payload.size() >= offset + 4 ? readLE<std::uint32_t>(payload, offset) : std::uint32_t{0};
}

// A tag without a row, including the 0 left by a payload too short to hold one, gives
// kFormatUnknown.
FormatKind kindOfTag(std::uint32_t tag) {
  for (const PlainTag& row : kPlainTags) {
    if (row.tag == tag) return row.kind;
  }
  return kFormatUnknown;
}

FormatKind kindOfSubFormat(const tovcore::Guid& subFormat) {
  for (const SubFormat& row : kSubFormats) {
    if (tovcore::Guid(row.guid) == subFormat) return row.kind;
  }
  return kFormatUnknown;
}

// Reads without a length check: the caller must make sure that 16 bytes follow offset. In
// decodeExtensible they are bytes 24 to 39, within the 40 that decodeInto asks for.
tovcore::Guid subFormatAt(std::span<const std::byte> payload, std::size_t offset) {
  std::array<std::uint8_t, guid_layout::kLength - guid_layout::kData4> data4{};
  for (std::size_t i = 0; i < data4.size(); ++i) {
    data4[i] = std::to_integer<std::uint8_t>(payload[offset + guid_layout::kData4 + i]);
  }
  return tovcore::Guid(readLE<std::uint32_t>(payload, offset + guid_layout::kData1),
                       readLE<std::uint16_t>(payload, offset + guid_layout::kData2),
                       readLE<std::uint16_t>(payload, offset + guid_layout::kData3), data4.data());
}

void copyExtraBytes(std::span<const std::byte> payload, std::size_t offset, std::size_t count, WaveFormat& format) {
  for (std::size_t i = 0; i < count; ++i) {
    format.extraFormatBytes.push_back(std::to_integer<std::uint8_t>(payload[offset + i]));
  }
}

// Needs a payload of at least kExtensibleSize bytes and the channel count already decoded, since
// the count sets how many labels are made.
void decodeExtensible(std::span<const std::byte> payload, WaveFormat& format) {
  format.validBits = readLE<std::uint16_t>(payload, fc::kValidBits);
  format.formatKind = kindOfSubFormat(subFormatAt(payload, fc::kSubFormat));
  format.channelLabels = channelLabelsFromMask(readLE<std::uint32_t>(payload, fc::kChannelMask), format.channelCount);
  // cbSize counts the 22 extensible bytes first; what it counts beyond them, as far as the chunk holds, are
  // the extra format bytes (the legacy 16.8 marker of a multichannel file sits there).
  const std::size_t extraSize = readLE<std::uint16_t>(payload, fc::kExtraSize);
  // Without this test a count below 22 would wrap in the subtraction. With a count of 24 and a
  // 42-byte payload, min(24 - 22, 42 - 40) copies 2 bytes.
  if (extraSize > fc::kExtensibleFields) {
    copyExtraBytes(payload, fc::kExtensibleSize,
                   std::min(extraSize - fc::kExtensibleFields, payload.size() - fc::kExtensibleSize), format);
  }
}

void decodePlain(std::span<const std::byte> payload, WaveFormat& format) {
  const std::size_t extraSize = fieldU16(payload, fc::kExtraSize);
  // All or nothing, unlike the extensible path: if the counted bytes do not all fit, none are
  // copied. A 16-byte payload has no count field, so extraSize is 0 and 18 <= 16 fails.
  if (fc::kPlainSize + extraSize <= payload.size()) copyExtraBytes(payload, fc::kPlainSize, extraSize, format);
  format.formatKind = kindOfTag(format.formatTag);
}

// The fields the plain and extensible layouts share; each stays 0 when the payload is too short for it.
void decodeCommonFields(std::span<const std::byte> payload, WaveFormat& format) {
  format.formatTag = fieldU16(payload, fc::kTag);
  // A stored count of 0x8000 or more turns negative here; the code below and channelLabelsFromMask
  // treat it like no channels.
  format.channelCount = static_cast<std::int16_t>(fieldU16(payload, fc::kChannels));
  format.sampleRate = fieldU32(payload, fc::kSampleRate);
  const std::uint32_t blockAlign = fieldU16(payload, fc::kBlockAlign);
  // Bytes for one sample of one channel: a block of 6 bytes in stereo gives 3. Without a positive
  // channel count the whole block is taken, which also avoids dividing by zero.
  format.bytesPerSample =
      format.channelCount > 0 ? blockAlign / static_cast<std::uint32_t>(format.channelCount) : blockAlign;
  // A payload that ends before the bits field gets them from the sample size: stereo with a 4-byte
  // block gives 2 bytes, so 16 bits.
  format.bitsPerSample =
      payload.size() >= fc::kCommonSize ? fieldU16(payload, fc::kBitsPerSample) : 8 * format.bytesPerSample;
  format.validBits = format.bitsPerSample;
}

void decodeInto(std::span<const std::byte> payload, WaveFormat& format) {
  format.formatKind = kFormatUnknown;
  format.formatTag = 0;
  decodeCommonFields(payload, format);
  // An extensible tag on a payload under 40 bytes takes the plain path, whose reads are checked
  // against the length.
  if (format.formatTag == kTagExtensible && payload.size() >= fc::kExtensibleSize) {
    decodeExtensible(payload, format);
  } else {
    decodePlain(payload, format);
  }
}

}  // namespace

// Has no failure result: missing fields read as 0, and an empty payload gives kFormatUnknown with
// zero channels and rate.
WaveFormat decodeFormatPayload(std::span<const std::byte> payload) {
  WaveFormat format;
  decodeInto(payload, format);
  return format;
}

WaveResult<WaveFormat> decodeFormatChunk(const tovcore::File& file, const ChunkTable& chunks, bool openMode) {
  try {
    tovcore::IPlatformByteStream stream(file, openMode ? 2 : 1);
    return decodeFormatChunk(stream, chunks);
  } catch (const std::exception&) {
    // A missing chunk is reported as such even when the stream could not be opened, matching what
    // the stream overload returns for it.
    return waveError(chunksWithId(chunks, kIdFmt).empty() ? kWaveNoFormatInfo : kWaveInvalidFormat);
  }
}

WaveResult<WaveFormat> decodeFormatChunk(tovcore::IPlatformByteStream& stream, const ChunkTable& chunks) {
  const ChunkTable found = chunksWithId(chunks, kIdFmt);
  if (found.empty()) return waveError(kWaveNoFormatInfo);
  // Where the file has several "fmt " chunks, the first in table order counts.
  const ChunkInfo& chunk = found.front();
  // The size comes from the file, so it is limited before it sizes the buffer below.
  if (chunk.size > kLargestFormatChunk) return waveError(kWaveFormatChunkTooLarge);
  return catchStreamFailures(kWaveInvalidFormat, [&]() -> WaveResult<WaveFormat> {
    stream.CurPos(chunk.payloadOffset);
    std::vector<std::byte> payload(static_cast<std::size_t>(chunk.size));
    stream.ReadBlock(payload.data(), static_cast<std::uint32_t>(payload.size()));
    return decodeFormatPayload(payload);
  });
}

}  // namespace varn
