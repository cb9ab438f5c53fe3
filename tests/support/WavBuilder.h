#pragma once
// Crafted WAV bytes for tests and fuzz seeds: a file header with any id, RIFF size and form, then chunks with
// any id, size field and payload, with or without the pad byte, and raw bytes wherever a test needs them.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace varntest {

using Bytes = std::vector<std::uint8_t>;

Bytes le16(std::uint16_t value);
Bytes le32(std::uint32_t value);
Bytes le64(std::uint64_t value);
// The four bytes of a chunk id ("fmt "); shorter ids are padded with blanks, longer ones cut.
Bytes idBytes(const std::string& id);
Bytes concat(std::initializer_list<Bytes> parts);
// count bytes of value.
Bytes filled(std::size_t count, std::uint8_t value = 0);

enum class PadByte { kIfOdd, kNone };

class WavBuilder {
 public:
  explicit WavBuilder(std::string riffId = "RIFF", std::string form = "WAVE");

  // A fixed RIFF size field; without it the field is the length of the file minus 8.
  WavBuilder& riffSize(std::uint32_t size);
  // A chunk whose size field is the payload's length.
  WavBuilder& chunk(const std::string& id, const Bytes& payload, PadByte pad = PadByte::kIfOdd);
  // A chunk whose size field says what the test wants, whatever the payload holds.
  WavBuilder& chunkWithSize(const std::string& id, std::uint32_t sizeField, const Bytes& payload,
                            PadByte pad = PadByte::kIfOdd);
  WavBuilder& raw(const Bytes& bytes);

  // Offset in the file of the next byte added (the first chunk starts at 12).
  std::size_t size() const { return 12 + body_.size(); }
  Bytes bytes() const;
  void write(const std::filesystem::path& path) const;

 private:
  std::string riffId_;
  std::string form_;
  std::optional<std::uint32_t> riffSize_;
  Bytes body_;
};

// A 16-byte plain "fmt " payload.
Bytes fmtPayload(std::uint16_t tag, std::uint16_t channels, std::uint32_t rate, std::uint16_t blockAlign,
                 std::uint16_t bits);
// The plain payload with a cbSize field and the extra bytes after it.
Bytes fmtPayloadWithExtra(std::uint16_t tag, std::uint16_t channels, std::uint32_t rate, std::uint16_t blockAlign,
                          std::uint16_t bits, const Bytes& extra);
// A 40-byte extensible payload (tag 0xFFFE, cbSize 22); subFormat as "xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx".
// Extra format bytes follow the 40 bytes, counted in cbSize.
Bytes fmtExtensible(std::uint16_t channels, std::uint32_t rate, std::uint16_t blockAlign, std::uint16_t bits,
                    std::uint16_t validBits, std::uint32_t mask, const std::string& subFormat, const Bytes& extra = {});
inline constexpr char kSubFormatPCM[] = "00000001-0000-0010-8000-00aa00389b71";
inline constexpr char kSubFormatFloat[] = "00000003-0000-0010-8000-00aa00389b71";
inline constexpr char kSubFormatAmbisonicPCM[] = "00000001-0721-11D3-8644-C8C1CA000000";
inline constexpr char kSubFormatAmbisonicFloat[] = "00000003-0721-11d3-8644-C8C1CA000000";

// The tests' one example of an integer PCM layout the plug-in has no sample type for: mono, 8000 Hz, 10 bits in
// 2-byte containers, refused as an unsupported bit depth. A guard test keeps it unsupported; should a type come
// to name it, choose another layout here.
inline constexpr std::uint16_t kUnsupportedBytesPerSample = 2;
inline constexpr std::uint16_t kUnsupportedBits = 10;
Bytes unsupportedLayoutFmt();
// A whole file of that layout: its format chunk and 8 bytes of samples.
Bytes unsupportedLayoutWav();

// A "ds64" payload: RIFF size, data size, sample count, then the table of (id, size) entries.
Bytes ds64Payload(std::uint64_t riffSize, std::uint64_t dataSize, std::uint64_t sampleCount,
                  const std::vector<std::pair<std::string, std::uint64_t>>& table = {});

// Sparse files: the length set with ftruncate (the gap reads as zeros and takes no disk), and bytes written
// at any offset.
void setFileLength(const std::filesystem::path& path, std::uint64_t length);
void writeAt(const std::filesystem::path& path, std::uint64_t offset, const Bytes& bytes);

}  // namespace varntest
