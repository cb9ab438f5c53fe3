// The "fmt " chunk on crafted payloads: fields by payload length, plain and extensible layouts, the sub-format
// table, channel labels from the mask; then the sample layout and SampleType a whole file gets from it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "TestFiles.h"
#include "WavBuilder.h"
#include "tovcore/File.h"
#include "wave/FormatChunkDecoder.h"
#include "wave/LittleEndian.h"
#include "wave/RiffChunkReader.h"
#include "wave/SampleLayout.h"
#include "wave/SampleTypes.h"
#include "wave/WaveFileReader.h"

namespace {

using namespace varntest;
using varn::WaveFormat;
using Labels = std::vector<std::uint32_t>;

// Passes a bare payload to the decoder, with no file or chunk header around it. The result is a
// plain WaveFormat rather than a WaveResult, so even a payload of one byte must give a format:
// kind -1 and zeros in the other numbers.
WaveFormat decode(const Bytes& payload) {
  std::vector<std::byte> bytes;
  for (std::uint8_t b : payload) bytes.push_back(static_cast<std::byte>(b));
  return varn::decodeFormatPayload(bytes);
}

// Cuts the payload to its first bytes, for chunks that end in the middle of a field. The length
// must not exceed what the payload holds, since resize would then append zeros instead of cutting.
Bytes prefix(Bytes bytes, std::size_t length) {
  bytes.resize(length);
  return bytes;
}

// Overwrites the 16-bit size field at offset 16, right behind the 16 bytes of the plain layout,
// and leaves everything after it as it was. The count can so contradict the bytes that follow. The
// payload must already hold 18 bytes, because std::copy does not grow it.
Bytes withExtraSize(Bytes payload, std::uint16_t extraSize) {
  const Bytes field = le16(extraSize);
  std::copy(field.begin(), field.end(), payload.begin() + 16);
  return payload;
}

// One payload and the fields expected from it. Rows are filled by position, so exchanging two of
// the integer members would still compile and silently change what each row checks.
struct PayloadCase {
  const char* name;
  Bytes payload;
  // -1 where the tag or sub-format has no kind. For an extensible chunk the kind comes from the
  // sub-format GUID, while the tag below stays 0xFFFE.
  std::int32_t kind;
  std::uint32_t tag;
  // Signed, unlike the 16-bit field in the file: 0x8000 comes out as -32768.
  std::int32_t channels;
  // Block align divided by the channel count, rounded down: 12 / 6 = 2, but 1 / 2 = 0 in the row
  // with the unnamed tag. With a channel count of 0 or below there is no division, and the block
  // align is kept whole.
  std::uint32_t bytesPerSample;
  std::uint32_t bits;
  // Differs from the bits only where an extensible chunk says so, as with 24 valid bits in 32. A
  // plain chunk repeats its bits here.
  std::uint32_t validBits;
  // One label per channel for an extensible chunk, none for a plain one. Set mask bits are taken
  // from the lowest up: bits 6, 8 and 13 give 107, 106, 114, so labels need not ascend. Channels
  // without a mask bit get 0, and bits beyond the channel count are dropped.
  Labels labels;
  // Bytes behind the size field, or behind the 22 extensible ones. The layouts differ when the
  // chunk ends early: a plain chunk that claims 4 bytes and holds 2 yields none, while an
  // extensible one cut to 41 bytes keeps the single byte after its first 40.
  Bytes extra;
};

TEST(FormatChunkDecoder, DecodesPayloads) {
  // clang-format off
  const std::vector<PayloadCase> cases = {
      {"plain 16-bit stereo", fmtPayload(1, 2, 44100, 4, 16), 0, 1, 2, 2, 16, 16, {}, {}},
      {"14 bytes: bits from the block align", prefix(fmtPayload(1, 1, 8000, 2, 16), 14),
       0, 1, 1, 2, 16, 16, {}, {}},
      {"plain float", fmtPayload(3, 1, 48000, 4, 32), 1, 3, 1, 4, 32, 32, {}, {}},
      {"MS ADPCM", fmtPayload(2, 1, 8000, 256, 4), 2, 2, 1, 256, 4, 4, {}, {}},
      {"IMA ADPCM", fmtPayload(17, 1, 8000, 256, 4), 3, 17, 1, 256, 4, 4, {}, {}},
      {"A-law", fmtPayload(6, 1, 8000, 1, 8), 4, 6, 1, 1, 8, 8, {}, {}},
      {"mu-law", fmtPayload(7, 1, 8000, 1, 8), 5, 7, 1, 1, 8, 8, {}, {}},
      {"GSM 6.10", fmtPayload(49, 1, 8000, 65, 0), 6, 49, 1, 65, 0, 0, {}, {}},
      {"an unnamed tag", fmtPayload(0x55, 2, 44100, 1, 0), -1, 0x55, 2, 0, 0, 0, {}, {}},
      {"legacy 16.8 marker bytes", fmtPayloadWithExtra(1, 2, 44100, 8, 32, {1, 0}), 0, 1, 2, 4, 32, 32, {}, {1, 0}},
      {"extra size larger than the payload holds",
       concat({fmtPayload(1, 2, 44100, 4, 16), le16(4), {1, 2}}), 0, 1, 2, 2, 16, 16, {}, {}},
      {"channel field 0 keeps the block align", fmtPayload(1, 0, 44100, 4, 16), 0, 1, 0, 4, 16, 16, {}, {}},
      {"channel field 0x8000 is negative and keeps the block align", fmtPayload(1, 0x8000, 44100, 6, 16), 0, 1,
       -32768, 6, 16, 16, {}, {}},
      {"a payload of one byte", {1}, -1, 0, 0, 0, 0, 0, {}, {}},
      {"a payload of 6 bytes has no rate", {1, 0, 2, 0, 0x44, 0xAC}, 0, 1, 2, 0, 0, 0, {}, {}},
      {"extensible PCM, 32 bits holding 24 valid", fmtExtensible(2, 48000, 8, 32, 24, 0x3, kSubFormatPCM), 0, 0xFFFE, 2,
       4, 32, 24, {100, 101}, {}},
      {"extensible float", fmtExtensible(1, 48000, 4, 32, 32, 0x4, kSubFormatFloat), 1, 0xFFFE, 1, 4, 32, 32, {102}, {}},
      {"extensible A-law", fmtExtensible(1, 8000, 1, 8, 8, 0, "00000006-0000-0010-8000-00aa00389b71"), 4, 0xFFFE, 1,
       1, 8, 8, {0}, {}},
      {"extensible mu-law", fmtExtensible(1, 8000, 1, 8, 8, 0, "00000007-0000-0010-8000-00AA00389B71"), 5, 0xFFFE, 1,
       1, 8, 8, {0}, {}},
      {"extensible MS ADPCM", fmtExtensible(1, 8000, 1, 4, 4, 0, "00000002-0000-0010-8000-00aa00389b71"), 2, 0xFFFE,
       1, 1, 4, 4, {0}, {}},
      {"extensible IMA ADPCM is not named", fmtExtensible(1, 8000, 1, 4, 4, 0, "00000011-0000-0010-8000-00aa00389b71"),
       -1, 0xFFFE, 1, 1, 4, 4, {0}, {}},
      {"B-format integer, GUID in either letter case", fmtExtensible(4, 48000, 8, 16, 16, 0, "00000001-0721-11d3-8644-c8c1ca000000"),
       7, 0xFFFE, 4, 2, 16, 16, {0, 0, 0, 0}, {}},
      {"B-format float", fmtExtensible(4, 48000, 16, 32, 32, 0, kSubFormatAmbisonicFloat), 8, 0xFFFE, 4, 4, 32, 32,
       {0, 0, 0, 0}, {}},
      {"mask 0x3F for six channels", fmtExtensible(6, 48000, 12, 16, 16, 0x3F, kSubFormatPCM), 0, 0xFFFE, 6, 2, 16,
       16, {100, 101, 102, 103, 104, 105}, {}},
      {"mask 0x3 for four channels", fmtExtensible(4, 48000, 8, 16, 16, 0x3, kSubFormatPCM), 0, 0xFFFE, 4, 2, 16, 16,
       {100, 101, 0, 0}, {}},
      {"mask 0x7 for two channels", fmtExtensible(2, 48000, 4, 16, 16, 0x7, kSubFormatPCM), 0, 0xFFFE, 2, 2, 16, 16,
       {100, 101}, {}},
      {"mask bits out of label order", fmtExtensible(3, 48000, 6, 16, 16, (1u << 6) | (1u << 8) | (1u << 13), kSubFormatPCM),
       0, 0xFFFE, 3, 2, 16, 16, {107, 106, 114}, {}},
      {"an unknown sub-format", fmtExtensible(2, 48000, 4, 16, 16, 0x3, "12345678-0000-0010-8000-00aa00389b71"), -1,
       0xFFFE, 2, 2, 16, 16, {100, 101}, {}},
      {"extensible cut to 39 bytes reads as plain tag 0xFFFE",
       prefix(fmtExtensible(2, 48000, 4, 16, 16, 0x3, kSubFormatPCM), 39),
       -1, 0xFFFE, 2, 2, 16, 16, {}, {}},
      {"a plain chunk carries no labels whatever its channels", fmtPayload(1, 6, 48000, 12, 16), 0, 1, 6, 2, 16, 16, {}, {}},
      {"extensible: extra bytes follow the 22 that cbSize counts first",
       fmtExtensible(6, 48000, 24, 32, 32, 0x3F, kSubFormatPCM, {1, 0}), 0, 0xFFFE, 6, 4, 32, 32,
       {100, 101, 102, 103, 104, 105}, {1, 0}},
      {"extensible: extra bytes as far as the chunk reaches",
       prefix(fmtExtensible(1, 48000, 4, 32, 32, 0x1, kSubFormatPCM, {1, 0}), 41), 0, 0xFFFE, 1, 4, 32, 32, {100},
       {1}},
      {"extensible: bytes behind the chunk's cbSize are not extra bytes",
       concat({fmtExtensible(1, 48000, 4, 32, 32, 0x1, kSubFormatPCM), {1, 0}}), 0, 0xFFFE, 1, 4, 32, 32, {100}, {}},
      {"extensible: a cbSize below 22 counts no extra bytes",
       withExtraSize(fmtExtensible(1, 48000, 4, 32, 32, 0x1, kSubFormatPCM, {1, 0}), 2), 0, 0xFFFE, 1, 4, 32, 32,
       {100}, {}},
  };
  // clang-format on
  for (const PayloadCase& c : cases) {
    // All rows share the checks below, so the row's name in the failure message is the only sign
    // of which payload failed. The trace ends with each pass of the loop.
    SCOPED_TRACE(c.name);
    const WaveFormat f = decode(c.payload);
    EXPECT_EQ(f.formatKind, c.kind);
    EXPECT_EQ(f.formatTag, c.tag);
    EXPECT_EQ(f.channelCount, c.channels);
    EXPECT_EQ(f.bytesPerSample, c.bytesPerSample);
    EXPECT_EQ(f.bitsPerSample, c.bits);
    EXPECT_EQ(f.validBits, c.validBits);
    EXPECT_EQ(f.channelLabels, c.labels);
    EXPECT_EQ(f.extraFormatBytes, c.extra);
    // Not a column of the table, because no payload may set it.
    EXPECT_EQ(f.largeFileMode, 0u);
  }
}

// Runs the decoder on real files, through the chunk table. googletest builds a new fixture for
// each test, so the directory object and the file counter start afresh every time.
class FormatChunkFile : public ::testing::Test {
 protected:
  // The counter gives every file its own name, file-1.wav, file-2.wav and so on, so a test can
  // write many without replacing one that is still in use.
  std::filesystem::path write(const Bytes& bytes) {
    const auto path = scratch.path("file-" + std::to_string(++files) + ".wav");
    writeFile(path, bytes);
    return path;
  }
  // The file need not exist: one test passes a path that was never written, to see the read fail.
  static tovcore::File fileAt(const std::filesystem::path& path) {
    return tovcore::File(tovcore::UTF8ToUTF16(path.string()));
  }
  // Takes the same steps for each image: write it, list its chunks, then decode the format chunk
  // from that list. The File stays alive across both steps, as the decoder reads the payload
  // through it.
  varn::WaveResult<WaveFormat> decodeFile(const Bytes& bytes) {
    const tovcore::File file = fileAt(write(bytes));
    const varn::RiffChunkReader reader(file, false);
    return varn::decodeFormatChunk(file, reader.chunks(), false);
  }

  // The code a decoding failed with; none when it decoded.
  static std::optional<varn::WaveErrorCode> failureOf(const varn::WaveResult<WaveFormat>& decoded) {
    if (decoded.ok()) return std::nullopt;
    return decoded.error().code;
  }

  ScratchDir scratch;
  int files = 0;
};

// A missing format chunk and an empty one give the same code. The size limit is checked from both
// sides: 65537 bytes are refused, 65536 are decoded.
TEST_F(FormatChunkFile, TheErrorTellsWhyNothingWasDecoded) {
  EXPECT_EQ(failureOf(decodeFile(WavBuilder().chunk("data", {1, 2}).bytes())), varn::kWaveNoFormatInfo);
  EXPECT_EQ(failureOf(decodeFile(WavBuilder().chunk("fmt ", {}).chunk("data", {1, 2}).bytes())),
            varn::kWaveNoFormatInfo);
  EXPECT_EQ(failureOf(decodeFile(WavBuilder().chunk("fmt ", filled(65537)).bytes())), varn::kWaveFormatChunkTooLarge);
  // 16 + 65520 = 65536 bytes, the largest size accepted. The filler behind the plain fields must
  // not disturb the kind.
  const varn::WaveResult<WaveFormat> largest =
      decodeFile(WavBuilder().chunk("fmt ", concat({fmtPayload(1, 1, 8000, 2, 16), filled(65520)})).bytes());
  ASSERT_TRUE(largest.ok());
  EXPECT_EQ(largest.value().formatKind, varn::kFormatPCM);

  // The table says more than the file holds: the read fails, and the chunk counts as an invalid format.
  const tovcore::File file = fileAt(write(WavBuilder().chunk("fmt ", fmtPayload(1, 1, 8000, 2, 16)).bytes()));
  // The written file is 12 + 8 + 16 = 36 bytes long, so a payload said to start at 108 lies past
  // its end.
  EXPECT_EQ(failureOf(varn::decodeFormatChunk(file, {{varn::kIdFmt, 16, 100, 108}}, false)), varn::kWaveInvalidFormat);
  // Here the entry is plausible, header at 12 and payload at 20, so the failure can come only from
  // the absent file.
  EXPECT_EQ(failureOf(varn::decodeFormatChunk(fileAt(scratch.path("absent")), {{varn::kIdFmt, 16, 12, 20}}, false)),
            varn::kWaveInvalidFormat);
}

// The two format chunks disagree in every field, so a mix of both or a win of the later one would
// show. The data chunk in front checks that the search does not stop at the first chunk.
TEST_F(FormatChunkFile, FirstFormatChunkInFileOrderWins) {
  const varn::WaveResult<WaveFormat> decoded = decodeFile(WavBuilder()
                                                              .chunk("data", {1, 2, 3, 4})
                                                              .chunk("fmt ", fmtPayload(3, 1, 96000, 4, 32))
                                                              .chunk("fmt ", fmtPayload(1, 2, 44100, 4, 16))
                                                              .bytes());
  ASSERT_TRUE(decoded.ok());
  const WaveFormat& f = decoded.value();
  EXPECT_EQ(f.formatTag, 3u);
  EXPECT_EQ(f.sampleRate, 96000u);
}

struct LayoutCase {
  const char* name;
  Bytes fmt;
  // In these rows 1 stands for integer samples, 2 for float, 3 for legacy 16.8 and 4 for legacy
  // 24.0.
  std::uint32_t sampleClass;
  // From the block align and channels, or from the bits when the block align is 0: 24 / 8 = 3, and
  // 12 / 8 rounds down to 1.
  std::int32_t bytesPerSample;
  // Equal to the decoded bits except for legacy 24.0, where the chunk says 24 and the layout
  // counts the full 32 of its 4-byte container.
  std::int32_t bitsPerSample;  // in the WaveFileReader
  std::uint32_t formatBits;    // as decoded
  // Bytes and bits must fit together: 3 bytes with 24 or 20 bits have a type, 3 bytes with 16 bits
  // have none.
  std::int32_t sampleType;
};

// The whole file as the opener builds it: the sample class rules on top of the decoded chunk, then the type.
TEST_F(FormatChunkFile, SampleLayoutAndTypeOfAFile) {
  // clang-format off
  const std::vector<LayoutCase> cases = {
      {"8-bit", fmtPayload(1, 1, 8000, 1, 8), 1, 1, 8, 8, varn::kUInt8},
      {"16-bit", fmtPayload(1, 2, 44100, 4, 16), 1, 2, 16, 16, varn::kSInt16},
      {"the tests' unsupported layout has no type", unsupportedLayoutFmt(), 1, kUnsupportedBytesPerSample,
       kUnsupportedBits, kUnsupportedBits, varn::kSampleTypeNone},
      {"24-bit", fmtPayload(1, 2, 48000, 6, 24), 1, 3, 24, 24, varn::kSInt24},
      {"20-bit in 3 bytes", fmtPayload(1, 2, 48000, 6, 20), 1, 3, 20, 20, varn::kSInt20},
      {"16 bits in 3 bytes has no type", fmtPayload(1, 1, 48000, 3, 16), 1, 3, 16, 16, varn::kSampleTypeNone},
      {"32-bit integer", fmtPayload(1, 2, 48000, 8, 32), 1, 4, 32, 32, varn::kSInt32},
      {"32-bit float", fmtPayload(3, 2, 48000, 8, 32), 2, 4, 32, 32, varn::kFloat32},
      {"legacy 24.0: 4 bytes holding 24 bits", fmtPayload(1, 2, 48000, 8, 24), 4, 4, 32, 24, varn::kFloat328388608},
      {"a float chunk with 24 bits in 4 bytes stays float", fmtPayload(3, 1, 48000, 4, 24), 2, 4, 24, 24, varn::kFloat32},
      {"legacy 16.8: marker bytes 01 00", fmtPayloadWithExtra(1, 2, 44100, 8, 32, {1, 0}), 3, 4, 32, 32,
       varn::kFloat3232768},
      {"marker bytes 01 01 are not the marker", fmtPayloadWithExtra(1, 2, 44100, 8, 32, {1, 1}), 1, 4, 32, 32,
       varn::kSInt32},
      {"three marker-like bytes are not the marker", fmtPayloadWithExtra(1, 2, 44100, 8, 32, {1, 0, 0}), 1, 4, 32, 32,
       varn::kSInt32},
      {"extensible 32 bits with 24 valid is 32-bit integer", fmtExtensible(2, 48000, 8, 32, 24, 0x3, kSubFormatPCM), 1,
       4, 32, 32, varn::kSInt32},
      {"extensible legacy 16.8: the marker after the 22 extensible bytes",
       fmtExtensible(6, 48000, 24, 32, 32, 0x3F, kSubFormatPCM, {1, 0}), 3, 4, 32, 32, varn::kFloat3232768},
      {"extensible float with the marker stays float", fmtExtensible(1, 48000, 4, 32, 32, 0x1, kSubFormatFloat, {1, 0}),
       2, 4, 32, 32, varn::kFloat32},
      {"64-bit float", fmtPayload(3, 1, 48000, 8, 64), 2, 8, 64, 64, varn::kFloat64},
      {"64-bit integer", fmtPayload(1, 1, 48000, 8, 64), 1, 8, 64, 64, varn::kSInt64},
      {"float tag with 2-byte samples: the bits decide", fmtPayload(3, 1, 48000, 2, 16), 2, 2, 16, 16, varn::kSInt16},
      {"B-format integer", fmtExtensible(4, 48000, 8, 16, 16, 0, kSubFormatAmbisonicPCM), 1, 2, 16, 16, varn::kSInt16},
      {"B-format float", fmtExtensible(4, 48000, 16, 32, 32, 0, kSubFormatAmbisonicFloat), 2, 4, 32, 32, varn::kFloat32},
      {"block align 0: bytes from the bits", fmtPayload(1, 2, 48000, 0, 24), 1, 3, 24, 24, varn::kSInt24},
      {"block align 0 and 12 bits: one byte, no type", fmtPayload(1, 1, 8000, 0, 12), 1, 1, 12, 12, varn::kSampleTypeNone},
      {"5-byte containers have no type", fmtPayload(1, 1, 8000, 5, 40), 1, 5, 40, 40, varn::kSampleTypeNone},
  };
  // clang-format on
  for (const LayoutCase& c : cases) {
    SCOPED_TRACE(c.name);
    const auto path = write(WavBuilder().chunk("fmt ", c.fmt).chunk("data", filled(48)).bytes());
    auto opened = varn::openWaveFileForReading(tovcore::UTF8ToUTF16(path.string()), false);
    // Must hold before take() is called. Unlike the EXPECT checks, a failed ASSERT leaves the
    // whole test, so the remaining rows are not run.
    ASSERT_TRUE(opened.ok());
    const auto file = opened.take();
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->layout().sampleClass, c.sampleClass);
    EXPECT_EQ(file->layout().bytesPerSample, c.bytesPerSample);
    EXPECT_EQ(file->layout().bitsPerSample, c.bitsPerSample);
    EXPECT_EQ(file->format().bitsPerSample, c.formatBits);
    // The type is derived from the layout alone, so a wrong class, byte count or bit count above
    // can also show up here as a wrong type.
    EXPECT_EQ(varn::sampleTypeOf(file->layout()), c.sampleType);
  }
}

}  // namespace
