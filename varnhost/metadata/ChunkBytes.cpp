/*
 * Gives checked reads over a span of bytes and turns file text into UTF-8. The numeric and text
 * readers pass through require before they touch a byte, and forEachSubchunk walks a list with
 * those same readers. Text is cut and trimmed by textOf, then kept as UTF-8 or converted from
 * Latin-1 as a whole. A ChunkBytes and its slices only view the bytes, so the underlying buffer
 * must outlive them.
 */
#include "ChunkBytes.h"

#include "wave/ChunkLayouts.h"
#include "wave/LittleEndian.h"

namespace varnhost {

namespace {

// The length of the UTF-8 sequence that starts at `at`, or 0 when the bytes there are not one.
std::size_t utf8SequenceAt(std::span<const std::byte> bytes, std::size_t at) {
  // The lead byte's high bits give the length: 0xC3 >> 5 is 0x6, so two bytes; a continuation byte
  // such as 0xA9 matches no pattern and gives 0.
  const auto lead = std::to_integer<unsigned>(bytes[at]);
  const std::size_t length = lead < 0x80           ? 1
                             : (lead >> 5) == 0x6  ? 2
                             : (lead >> 4) == 0xE  ? 3
                             : (lead >> 3) == 0x1E ? 4
                                                   : 0;
  // A sequence cut off by the end does not count; the subtraction cannot wrap, as isUtf8 calls
  // with at below the size.
  if (length == 0 || length > bytes.size() - at) return 0;
  for (std::size_t i = 1; i < length; ++i) {
    if ((std::to_integer<unsigned>(bytes[at + i]) >> 6) != 0x2) return 0;
  }
  return length;
}

bool isUtf8(std::span<const std::byte> bytes) {
  for (std::size_t at = 0; at < bytes.size();) {
    const std::size_t length = utf8SequenceAt(bytes, at);
    if (length == 0) return false;
    at += length;
  }
  return true;
}

std::string latin1AsUtf8(std::span<const std::byte> bytes) {
  std::string text;
  for (const std::byte b : bytes) {
    const auto c = std::to_integer<unsigned>(b);
    if (c < 0x80) {
      text += static_cast<char>(c);
    } else {
      // Latin-1 values equal their code points, so two bytes suffice: 0xE9 becomes 0xC3 0xA9.
      text += static_cast<char>(0xC0 | (c >> 6));
      text += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return text;
}

bool isTrailingBlank(std::byte b) {
  const auto c = std::to_integer<unsigned>(b);
  return c == ' ' || c == '\r' || c == '\n' || c == '\t';
}

}  // namespace

void ChunkBytes::require(std::size_t at, std::size_t length, std::string_view field) const {
  // Compared by subtraction because at + length could wrap around and pass. For 4 bytes at 10 in a
  // payload of 12, only 2 remain, so it throws.
  if (at > bytes_.size() || length > bytes_.size() - at) {
    throw MalformedChunk(std::string(field) + " needs bytes " + std::to_string(at) + " to " +
                         std::to_string(at + length) + " of a payload of " + std::to_string(bytes_.size()));
  }
}

std::uint8_t ChunkBytes::u8(std::size_t at, std::string_view field) const {
  require(at, 1, field);
  return std::to_integer<std::uint8_t>(bytes_[at]);
}

std::int16_t ChunkBytes::i16(std::size_t at, std::string_view field) const {
  require(at, 2, field);
  return varn::readLE<std::int16_t>(bytes_, at);
}

std::uint16_t ChunkBytes::u16(std::size_t at, std::string_view field) const {
  require(at, 2, field);
  return varn::readLE<std::uint16_t>(bytes_, at);
}

std::uint32_t ChunkBytes::u32(std::size_t at, std::string_view field) const {
  require(at, 4, field);
  return varn::readLE<std::uint32_t>(bytes_, at);
}

std::string ChunkBytes::fourCC(std::size_t at, std::string_view field) const {
  require(at, 4, field);
  return printableId(bytes_.subspan(at, 4));
}

std::string ChunkBytes::text(std::size_t at, std::size_t length, std::string_view field) const {
  require(at, length, field);
  return textOf(bytes_.subspan(at, length));
}

ChunkBytes ChunkBytes::slice(std::size_t at, std::size_t length, std::string_view field) const {
  require(at, length, field);
  return ChunkBytes(bytes_.subspan(at, length));
}

void forEachSubchunk(const ChunkBytes& list,
                     const std::function<void(const std::string& id, const ChunkBytes& payload)>& visit) {
  // Subchunks before a malformed one have already been visited when it throws. With an 8-byte
  // header, a size of 5 moves on by 14; without the final pad byte, that lands one past the end
  // and the loop still stops. Leftover bytes too few for a header throw.
  for (std::size_t at = 0; at < list.size();) {
    const std::string id = list.fourCC(at + varn::chunk_header::kId, "a subchunk's id");
    const std::uint32_t size = list.u32(at + varn::chunk_header::kSize, "the size of subchunk '" + id + "'");
    visit(id, list.slice(at + varn::kChunkHeaderSize, size, "subchunk '" + id + "'"));
    // The pad byte after an odd size; a writer that left it out at the very end loses nothing.
    at += std::size_t{varn::kChunkHeaderSize} + size + (size % 2);
  }
}

std::string textOf(std::span<const std::byte> bytes) {
  std::size_t end = 0;
  while (end < bytes.size() && bytes[end] != std::byte{0}) ++end;
  while (end > 0 && isTrailingBlank(bytes[end - 1])) --end;
  // The encoding is judged after the cut, so stray bytes behind the first NUL cannot turn UTF-8
  // text into Latin-1.
  const std::span<const std::byte> text = bytes.first(end);
  if (isUtf8(text)) return std::string(reinterpret_cast<const char*>(text.data()), text.size());
  return latin1AsUtf8(text);
}

std::string printableId(std::span<const std::byte> bytes) {
  std::string id;
  for (const std::byte b : bytes) {
    const auto c = std::to_integer<unsigned char>(b);
    // One character comes out for each byte, and a space counts as printable, so "cue " keeps its
    // four characters.
    id += c < 0x20 || c > 0x7E ? '?' : static_cast<char>(c);
  }
  return id;
}

}  // namespace varnhost
