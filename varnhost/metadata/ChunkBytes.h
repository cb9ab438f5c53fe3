#pragma once
// A chunk's payload as its decoder reads it. Every read is checked against the payload's end here, once: a read
// that does not fit throws MalformedChunk saying which field is cut short, so the decoders name fields, not
// bounds, and a short or lying chunk can never take them past its bytes.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>

namespace varnhost {

struct MalformedChunk : std::runtime_error {
  using std::runtime_error::runtime_error;
};

class ChunkBytes {
 public:
  explicit ChunkBytes(std::span<const std::byte> bytes) : bytes_(bytes) {}

  std::size_t size() const { return bytes_.size(); }
  std::span<const std::byte> all() const { return bytes_; }

  // Throws MalformedChunk naming `field` unless `length` bytes from `at` lie within the payload.
  void require(std::size_t at, std::size_t length, std::string_view field) const;

  std::uint8_t u8(std::size_t at, std::string_view field) const;
  std::int16_t i16(std::size_t at, std::string_view field) const;
  std::uint16_t u16(std::size_t at, std::string_view field) const;
  std::uint32_t u32(std::size_t at, std::string_view field) const;
  std::string fourCC(std::size_t at, std::string_view field) const;
  // A text field of `length` bytes, up to its first NUL, trailing blanks dropped (see textOf).
  std::string text(std::size_t at, std::size_t length, std::string_view field) const;
  // `length` bytes from `at` as a payload of their own.
  ChunkBytes slice(std::size_t at, std::size_t length, std::string_view field) const;

 private:
  std::span<const std::byte> bytes_;
};

// The subchunks of a list's payload in order (an id, a size, the bytes, a pad byte after an odd size): `visit`
// gets each one's id and payload. One that claims more bytes than the list holds makes the list malformed.
void forEachSubchunk(const ChunkBytes& list,
                     const std::function<void(const std::string& id, const ChunkBytes& payload)>& visit);

// Text from a file as UTF-8: up to the first NUL, trailing blanks and line ends dropped; bytes that are not
// UTF-8 are read as Latin-1, which is what older writers of these chunks stored.
std::string textOf(std::span<const std::byte> bytes);

// A chunk id as text, unprintable bytes shown as '?'.
std::string printableId(std::span<const std::byte> bytes);

}  // namespace varnhost
