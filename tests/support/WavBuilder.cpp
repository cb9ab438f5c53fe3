/*
 * Builds WAV files byte by byte, so that a test can also make ones no proper writer would. The
 * builder gathers chunks in a body, and the file header is put before it only when the bytes are
 * asked for, because its size field depends on the whole body. The payload functions make the
 * contents of single chunks to pass to it. The last two functions work on files on disk instead,
 * for lengths too large to build in memory.
 */
#include "WavBuilder.h"

#include <cstdio>
#include <fstream>
#include <stdexcept>

#include "TestFiles.h"

namespace varntest {

namespace {

// Shifts the value rather than copying its memory, so the result does not depend on the host's
// byte order: 0x01020304 gives 04 03 02 01.
template <typename T>
Bytes littleEndian(T value) {
  Bytes out;
  for (std::size_t i = 0; i < sizeof(T); ++i) out.push_back(static_cast<std::uint8_t>((value >> (8 * i)) & 0xFF));
  return out;
}

void append(Bytes& to, const Bytes& more) { to.insert(to.end(), more.begin(), more.end()); }

std::uint8_t hexDigit(char c) {
  if (c >= '0' && c <= '9') return static_cast<std::uint8_t>(c - '0');
  if (c >= 'a' && c <= 'f') return static_cast<std::uint8_t>(c - 'a' + 10);
  if (c >= 'A' && c <= 'F') return static_cast<std::uint8_t>(c - 'A' + 10);
  throw std::invalid_argument("not a hex digit in a GUID");
}

// The bytes of a GUID's text as a file stores them: Data1, Data2, Data3 little-endian, then Data4 in order.
Bytes guidBytes(const std::string& text) {
  Bytes digits;
  for (char c : text) {
    // Dashes are dropped wherever they stand; only the count of 32 digits is checked afterwards.
    if (c != '-') digits.push_back(hexDigit(c));
  }
  if (digits.size() != 32) throw std::invalid_argument("a GUID has 32 hex digits");
  Bytes plain;
  for (std::size_t i = 0; i < 32; i += 2) plain.push_back(static_cast<std::uint8_t>(digits[i] << 4 | digits[i + 1]));
  // The first three fields are reversed and the last eight bytes kept:
  // 00000001-0000-0010-8000-00aa00389b71 becomes 01 00 00 00, 00 00, 10 00, then 80 00 00 aa 00 38
  // 9b 71.
  return {plain[3], plain[2], plain[1],  plain[0],  plain[5],  plain[4],  plain[7],  plain[6],
          plain[8], plain[9], plain[10], plain[11], plain[12], plain[13], plain[14], plain[15]};
}

}  // namespace

Bytes le16(std::uint16_t value) { return littleEndian(value); }
Bytes le32(std::uint32_t value) { return littleEndian(value); }
Bytes le64(std::uint64_t value) { return littleEndian(value); }

Bytes idBytes(const std::string& id) {
  Bytes out(4, ' ');
  for (std::size_t i = 0; i < 4 && i < id.size(); ++i) out[i] = static_cast<std::uint8_t>(id[i]);
  return out;
}

Bytes concat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& part : parts) append(out, part);
  return out;
}

Bytes filled(std::size_t count, std::uint8_t value) { return Bytes(count, value); }

WavBuilder::WavBuilder(std::string riffId, std::string form) : riffId_(std::move(riffId)), form_(std::move(form)) {}

WavBuilder& WavBuilder::riffSize(std::uint32_t size) {
  riffSize_ = size;
  return *this;
}

WavBuilder& WavBuilder::chunk(const std::string& id, const Bytes& payload, PadByte pad) {
  return chunkWithSize(id, static_cast<std::uint32_t>(payload.size()), payload, pad);
}

WavBuilder& WavBuilder::chunkWithSize(const std::string& id, std::uint32_t sizeField, const Bytes& payload,
                                      PadByte pad) {
  append(body_, idBytes(id));
  append(body_, le32(sizeField));
  append(body_, payload);
  // The pad byte follows the payload's real length, not the size field, and the size field does
  // not count it: 3 bytes of payload take 4 in the body under a size of 3.
  if (pad == PadByte::kIfOdd && payload.size() % 2 != 0) body_.push_back(0);
  return *this;
}

WavBuilder& WavBuilder::raw(const Bytes& bytes) {
  append(body_, bytes);
  return *this;
}

Bytes WavBuilder::bytes() const {
  // The 4 is the form id; the RIFF id and the size field itself are not counted. A body of 40
  // bytes gives a field of 44 in a file of 52. The pad bytes are part of the body and so are
  // counted.
  const auto length = static_cast<std::uint32_t>(4 + body_.size());
  return concat({idBytes(riffId_), le32(riffSize_.value_or(length)), idBytes(form_), body_});
}

void WavBuilder::write(const std::filesystem::path& path) const { writeFile(path, bytes()); }

Bytes fmtPayload(std::uint16_t tag, std::uint16_t channels, std::uint32_t rate, std::uint16_t blockAlign,
                 std::uint16_t bits) {
  // The byte rate is derived here, in 32 bits: 8000 frames of 2 bytes give 16000, and a product
  // beyond 32 bits wraps.
  return concat({le16(tag), le16(channels), le32(rate), le32(rate * blockAlign), le16(blockAlign), le16(bits)});
}

Bytes fmtPayloadWithExtra(std::uint16_t tag, std::uint16_t channels, std::uint32_t rate, std::uint16_t blockAlign,
                          std::uint16_t bits, const Bytes& extra) {
  return concat(
      {fmtPayload(tag, channels, rate, blockAlign, bits), le16(static_cast<std::uint16_t>(extra.size())), extra});
}

Bytes unsupportedLayoutFmt() { return fmtPayload(1, 1, 8000, kUnsupportedBytesPerSample, kUnsupportedBits); }

Bytes unsupportedLayoutWav() {
  // Eight bytes are four mono frames of 2 bytes each.
  return WavBuilder().chunk("fmt ", unsupportedLayoutFmt()).chunk("data", filled(8)).bytes();
}

Bytes fmtExtensible(std::uint16_t channels, std::uint32_t rate, std::uint16_t blockAlign, std::uint16_t bits,
                    std::uint16_t validBits, std::uint32_t mask, const std::string& subFormat, const Bytes& extra) {
  // The fixed extra part is 2 + 4 + 16 = 22 bytes, which after the 18 bytes up to and including
  // cbSize makes 40.
  return fmtPayloadWithExtra(0xFFFE, channels, rate, blockAlign, bits,
                             concat({le16(validBits), le32(mask), guidBytes(subFormat), extra}));
}

Bytes ds64Payload(std::uint64_t riffSize, std::uint64_t dataSize, std::uint64_t sampleCount,
                  const std::vector<std::pair<std::string, std::uint64_t>>& table) {
  // The fixed part takes 28 bytes and each table entry 12 more, so one entry makes a payload of
  // 40.
  Bytes out =
      concat({le64(riffSize), le64(dataSize), le64(sampleCount), le32(static_cast<std::uint32_t>(table.size()))});
  for (const auto& [id, size] : table) append(out, concat({idBytes(id), le64(size)}));
  return out;
}

namespace {

// Opens an existing file for writing in place, or makes it.
std::fstream openForWriting(const std::filesystem::path& path) {
  // A stream opened for both reading and writing does not create a missing file, but it also
  // leaves the contents of an existing one alone, which writing in place relies on.
  if (!std::filesystem::exists(path)) std::ofstream(path, std::ios::binary);
  std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
  if (!file) throw std::runtime_error("cannot open " + path.string());
  return file;
}

}  // namespace

// Extends (with a hole) or cuts the file to the length.
void setFileLength(const std::filesystem::path& path, std::uint64_t length) {
  // Makes the file if it is missing, since resize_file needs one, and closes it again before the
  // resize.
  openForWriting(path).close();
  std::error_code ec;
  std::filesystem::resize_file(path, length, ec);
  if (ec) throw std::runtime_error("cannot resize " + path.string());
}

void writeAt(const std::filesystem::path& path, std::uint64_t offset, const Bytes& bytes) {
  std::fstream file = openForWriting(path);
  file.seekp(static_cast<std::streamoff>(offset));
  file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  // Flushed before the check, because an error met only when the stream closes itself would go
  // unseen.
  file.flush();
  if (!file) throw std::runtime_error("cannot write into " + path.string());
}

}  // namespace varntest
