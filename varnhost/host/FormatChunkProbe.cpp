/*
 * Walks a file's top-level chunks from just past the RIFF header and decodes the first format
 * chunk it meets. probeFormatChunk does the reading and the size checks, fieldsOf picks the
 * numbers out of the bytes, and guidText prints the sub-format. Failed reads and too short chunks
 * give the same empty result as a missing chunk.
 */
#include "FormatChunkProbe.h"

#include <array>
#include <cstddef>
#include <cstdio>
#include <span>

#include "ReadOnlyFile.h"
#include "wave/ChunkLayouts.h"
#include "wave/LittleEndian.h"

namespace varnhost {

namespace {

using varn::readLE;
namespace fmt = varn::format_chunk;

constexpr std::uint16_t kTagExtensible = 0xFFFE;

std::string guidText(std::span<const std::byte> guid) {
  namespace g = varn::guid_layout;
  // The text takes 36 characters and a final zero. The first three fields are little-endian
  // numbers, so bytes 01 00 00 00 print as 00000001, while the last eight bytes print in file
  // order.
  char text[40];
  std::snprintf(text, sizeof text, "%08x-%04x-%04x-%02x%02x-%02x%02x%02x%02x%02x%02x",
                readLE<std::uint32_t>(guid, g::kData1), static_cast<unsigned>(readLE<std::uint16_t>(guid, g::kData2)),
                static_cast<unsigned>(readLE<std::uint16_t>(guid, g::kData3)),
                std::to_integer<unsigned>(guid[g::kData4]), std::to_integer<unsigned>(guid[g::kData4 + 1]),
                std::to_integer<unsigned>(guid[g::kData4 + 2]), std::to_integer<unsigned>(guid[g::kData4 + 3]),
                std::to_integer<unsigned>(guid[g::kData4 + 4]), std::to_integer<unsigned>(guid[g::kData4 + 5]),
                std::to_integer<unsigned>(guid[g::kData4 + 6]), std::to_integer<unsigned>(guid[g::kData4 + 7]));
  return text;
}

// The fields of a payload of `size` bytes whose first min(size, 40) bytes are in `bytes`.
FormatChunkFields fieldsOf(std::span<const std::byte> bytes, std::uint32_t size) {
  // The span must hold at least the common fields, which are read without a check here; the caller
  // refuses smaller chunks.
  FormatChunkFields f;
  f.chunkSize = size;
  f.formatTag = readLE<std::uint16_t>(bytes, fmt::kTag);
  f.channels = readLE<std::uint16_t>(bytes, fmt::kChannels);
  f.sampleRate = readLE<std::uint32_t>(bytes, fmt::kSampleRate);
  f.byteRate = readLE<std::uint32_t>(bytes, fmt::kByteRate);
  f.blockAlign = readLE<std::uint16_t>(bytes, fmt::kBlockAlign);
  f.bitsPerSample = readLE<std::uint16_t>(bytes, fmt::kBitsPerSample);
  if (f.formatTag == kTagExtensible && bytes.size() >= fmt::kExtensibleSize) {
    f.extensible =
        ExtensibleFields{readLE<std::uint16_t>(bytes, fmt::kValidBits), readLE<std::uint32_t>(bytes, fmt::kChannelMask),
                         guidText(bytes.subspan(fmt::kSubFormat, varn::guid_layout::kLength))};
  }
  return f;
}

}  // namespace

std::optional<FormatChunkFields> probeFormatChunk(const std::string& path) {
  const ReadOnlyFile file(path);
  const std::optional<std::uint64_t> length = file.length();
  if (!length) return std::nullopt;
  std::array<std::byte, varn::kChunkHeaderSize> header{};
  for (std::uint64_t at = varn::riff_header::kLength; at + header.size() <= *length;) {
    if (!file.readAt(at, header)) return std::nullopt;
    const auto id = readLE<std::uint32_t>(header, varn::chunk_header::kId);
    const auto size = readLE<std::uint32_t>(header, varn::chunk_header::kSize);
    if (id == varn::kIdData) return std::nullopt;
    if (id == varn::kIdFmt) {
      if (size < fmt::kCommonSize) return std::nullopt;
      std::array<std::byte, fmt::kExtensibleSize> payload{};
      // A chunk of 18 bytes is read whole, one of 1000 bytes up to its first 40; chunkSize still
      // reports the declared size.
      const std::size_t wanted = std::min<std::size_t>(size, payload.size());
      if (!file.readAt(at + header.size(), std::span(payload).first(wanted))) return std::nullopt;
      return fieldsOf(std::span(payload).first(wanted), size);
    }
    // An odd payload is followed by a pad byte that its size does not count: 5 bytes move the walk
    // on by 8 + 5 + 1 = 14.
    at += header.size() + size + (size % 2);
  }
  return std::nullopt;
}

}  // namespace varnhost
