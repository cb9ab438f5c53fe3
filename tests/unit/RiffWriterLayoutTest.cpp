// The bytes a new file gets: header with and without the RF64 reserve, both format-chunk layouts, data and
// metadata chunks with their pad bytes, and what a refused write leaves.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <type_traits>
#include <vector>

#include "RiffWriterFixture.h"
#include "TestFiles.h"
#include "host/HostObjects.h"
#include "plugin/HostMetadataBlocks.h"
#include "wave/LittleEndian.h"

namespace varntest {
namespace {

using varn::fourCC;

const Bytes kReservePayload = textBytes("reserved for RF64 ds64 chunk");

// A failure always names its reason: no WaveError without a code, none from a bare number (0 among them).
static_assert(!std::is_default_constructible_v<varn::WaveError>);
static_assert(!std::is_constructible_v<varn::WaveError, std::uint32_t>);

// A file of a default NewFile, with the reserve or without, and what follows the format chunk.
Bytes stereo16File(bool reserve, const WavBuilder& after = WavBuilder()) {
  WavBuilder file;
  if (reserve) file.chunk("JUNK", kReservePayload);
  file.chunk("fmt ", stereo16Format());
  const Bytes rest = after.bytes();
  return file.raw(Bytes(rest.begin() + 12, rest.end())).bytes();
}

TEST(RiffWriterLayout, HeaderWithAndWithoutTheReserve) {
  struct Case {
    const char* name;
    bool reserve;
    Bytes samples;
  };
  const Bytes samples = {1, 2, 3, 4, 5, 6, 7, 8};
  for (const Case& c : {Case{"without the reserve", false, samples}, Case{"with the reserve", true, samples},
                        Case{"no samples: an empty data chunk", false, {}}, Case{"no samples, reserve", true, {}}}) {
    SCOPED_TRACE(c.name);
    ScratchDir dir;
    const auto path = dir.path("a.wav");
    NewFile request;
    request.reserve = c.reserve;
    auto file = createFile(path, request);
    ASSERT_NE(file, nullptr);
    if (!c.samples.empty()) writeAll(*file, 0, c.samples);
    finish(*file);
    const Bytes bytes = readFile(path);
    EXPECT_EQ(bytes, stereo16File(c.reserve, WavBuilder().chunk("data", c.samples)));
    // The reserve is the 36 bytes a "ds64" chunk needs, right after the RIFF header.
    EXPECT_EQ(Bytes(bytes.begin() + 12, bytes.begin() + 16), idBytes(c.reserve ? "JUNK" : "fmt "));
    if (c.reserve) {
      EXPECT_EQ(Bytes(bytes.begin() + 48, bytes.begin() + 52), idBytes("fmt "));
    }
  }
}

// A sample write the file must refuse with code 4.
void expectRefusedWrite(varn::WaveFileWriter& file, std::uint64_t offset, const Bytes& bytes) {
  std::uint32_t code = 99;
  EXPECT_FALSE(writeBytes(file, offset, bytes, code));
  EXPECT_EQ(code, 4u);
}

// The extensible payload with extra format bytes after the GUID (cbSize 22 + n).
Bytes withExtraBytes(Bytes extensible, const Bytes& extra) {
  extensible[16] = static_cast<std::uint8_t>(22 + extra.size());
  extensible.insert(extensible.end(), extra.begin(), extra.end());
  return extensible;
}

struct LayoutCase {
  const char* name;
  NewFile file;
  Bytes fmtPayload;
};

TEST(RiffWriterLayout, FormatChunkByLabelsAndSampleClass) {
  const std::vector<std::uint32_t> six{100, 101, 102, 103, 104, 105};
  // clang-format off
  const std::vector<LayoutCase> cases = {
      {"stereo 16-bit in the host's stereo layout is plain", {44100, 2, 2, 16, 1, {100, 101}, false},
       fmtPayloadWithExtra(1, 2, 44100, 4, 16, {})},
      {"mono float in the host's mono layout is plain", {48000, 1, 4, 32, 2, {102}, false},
       fmtPayloadWithExtra(3, 1, 48000, 4, 32, {})},
      {"six channels in table order are extensible with their mask", {48000, 6, 3, 24, 1, six, false},
       fmtExtensible(6, 48000, 18, 24, 24, 0x3F, kSubFormatPCM)},
      {"six channels out of table order are plain", {48000, 6, 3, 24, 1, {100, 101, 102, 103, 105, 104}, false},
       fmtPayloadWithExtra(1, 6, 48000, 18, 24, {})},
      {"table order skipping bits gives a sparse mask", {44100, 4, 2, 16, 1, {100, 101, 104, 105}, false},
       fmtExtensible(4, 44100, 8, 16, 16, 0x33, kSubFormatPCM)},
      {"bit order is not label order: 107 108 106 is table order", {44100, 3, 2, 16, 1, {107, 108, 106}, false},
       fmtExtensible(3, 44100, 6, 16, 16, 0x1C0, kSubFormatPCM)},
      {"label order 106 107 is not table order", {44100, 2, 2, 16, 1, {106, 107}, false},
       fmtPayloadWithExtra(1, 2, 44100, 4, 16, {})},
      {"a repeated label still follows the table", {44100, 2, 2, 16, 1, {100, 100}, false},
       fmtExtensible(2, 44100, 4, 16, 16, 0x1, kSubFormatPCM)},
      {"stereo labels reversed are plain", {44100, 2, 2, 16, 1, {101, 100}, false},
       fmtPayloadWithExtra(1, 2, 44100, 4, 16, {})},
      {"mono without a position is plain", {8000, 1, 1, 8, 1, {0}, false}, fmtPayloadWithExtra(1, 1, 8000, 1, 8, {})},
      {"mono front left is extensible", {8000, 1, 1, 8, 1, {100}, false},
       fmtExtensible(1, 8000, 1, 8, 8, 0x1, kSubFormatPCM)},
      {"B-format integer is extensible with mask 0", {48000, 4, 2, 16, 1, {134, 135, 136, 137}, false},
       fmtExtensible(4, 48000, 8, 16, 16, 0, kSubFormatAmbisonicPCM)},
      {"B-format float is extensible with mask 0", {48000, 4, 4, 32, 2, {134, 135, 136, 137}, false},
       fmtExtensible(4, 48000, 16, 32, 32, 0, kSubFormatAmbisonicFloat)},
      {"ambisonic labels not led by 134 are plain", {48000, 2, 2, 16, 1, {135, 134}, false},
       fmtPayloadWithExtra(1, 2, 48000, 4, 16, {})},
      {"six channels of 64-bit float name the float sub-format", {96000, 6, 8, 64, 2, six, false},
       fmtExtensible(6, 96000, 48, 64, 64, 0x3F, kSubFormatFloat)},
      {"legacy 16.8 carries 01 00 in a plain integer chunk", {44100, 2, 4, 32, 3, {100, 101}, false},
       fmtPayloadWithExtra(1, 2, 44100, 8, 32, {0x01, 0x00})},
      {"legacy 16.8 in six channels puts 01 00 after the GUID", {44100, 6, 4, 32, 3, six, false},
       withExtraBytes(fmtExtensible(6, 44100, 24, 32, 32, 0x3F, kSubFormatPCM), {0x01, 0x00})},
      {"legacy 24.0 writes 24 bits in 4-byte containers whatever is asked", {44100, 2, 3, 20, 4, {100, 101}, false},
       fmtPayloadWithExtra(1, 2, 44100, 8, 24, {})},
      {"20-bit integer keeps 20 bits in 3 bytes", {44100, 2, 3, 20, 1, {100, 101}, false},
       fmtPayloadWithExtra(1, 2, 44100, 6, 20, {})},
      {"20-bit integer in six channels has 20 valid bits", {44100, 6, 3, 20, 1, six, false},
       fmtExtensible(6, 44100, 18, 20, 20, 0x3F, kSubFormatPCM)},
      {"the largest byte rate the field holds", {0x1FFFFFFF, 2, 4, 32, 2, {100, 101}, false},
       concat({le16(3), le16(2), le32(0x1FFFFFFF), le32(0xFFFFFFF8), le16(8), le16(32), le16(0)})},
  };
  // clang-format on
  for (const LayoutCase& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDir dir;
    const auto path = dir.path("f.wav");
    auto file = createFile(path, c.file);
    ASSERT_NE(file, nullptr);
    finish(*file);
    EXPECT_EQ(readFile(path), WavBuilder().chunk("fmt ", c.fmtPayload).chunk("data", {}).bytes());
  }
}

TEST(RiffWriterLayout, RefusesAnUnknownSampleClassOrAFrameTooWideBeforeTouchingTheDisk) {
  struct Case {
    const char* name;
    std::uint32_t sampleClass;
    std::uint32_t channels;
    std::uint32_t bytesPerSample;
    std::uint32_t rate = 44100;
  };
  for (const Case& c : {Case{"class 0", 0, 2, 2}, Case{"class 5", 5, 2, 2}, Case{"65536 channels", 1, 65536, 1},
                        Case{"a frame of 65536 bytes", 1, 32768, 2}, Case{"8200 channels of 8 bytes", 1, 8200, 8},
                        // the byte rate field would wrap: readers would take it for another rate or refuse it
                        Case{"a byte rate above 32 bits", 1, 2, 8, 0xFFFFFFFF},
                        Case{"a byte rate of 0x100000000", 1, 2, 2, 0x40000000}}) {
    SCOPED_TRACE(c.name);
    ScratchDir dir;
    const auto path = dir.path("kept.wav");
    writeFile(path, {1, 2, 3});
    NewFile request;
    request.sampleClass = c.sampleClass;
    request.channels = c.channels;
    request.bytesPerSample = c.bytesPerSample;
    request.bits = 8 * c.bytesPerSample;
    request.rate = c.rate;
    request.labels.assign(c.channels, 0);
    std::uint32_t code = 99;
    EXPECT_EQ(createFile(path, request, code), nullptr);
    EXPECT_EQ(code, 7u);
    EXPECT_EQ(readFile(path), (Bytes{1, 2, 3}));
  }
}

TEST(RiffWriterLayout, ReplacesAnExistingFileAndReportsAFolderItCannotCreateIn) {
  ScratchDir dir;
  const auto path = dir.path("old.wav");
  writeFile(path, filled(5000, 0xEE));
  auto file = createFile(path);
  ASSERT_NE(file, nullptr);
  finish(*file);
  EXPECT_EQ(readFile(path), stereo16File(false, WavBuilder().chunk("data", {})));

  std::uint32_t code = 99;
  EXPECT_EQ(createFile(dir.path("missing") / "x.wav", NewFile{}, code), nullptr);
  EXPECT_EQ(code, 16u);
}

TEST(RiffWriterLayout, OddChunksArePaddedAndThePadIsNotCounted) {
  ScratchDir dir;
  const auto path = dir.path("odd.wav");
  auto file = createFile(path, NewFile{8000, 1, 1, 8, varn::kSampleClassInteger, {0}, false});
  ASSERT_NE(file, nullptr);
  writeAll(*file, 0, {0x80, 0x81});
  writeAll(*file, 2, {0x7F});
  ASSERT_TRUE(file->endDataChunk());
  ASSERT_TRUE(file->beginChunk(fourCC("LIST")));
  ASSERT_TRUE(file->writeChunkBytes("abc", 3));
  ASSERT_TRUE(file->endChunk());
  ASSERT_TRUE(file->completeFile());
  const Bytes expected = WavBuilder()
                             .chunk("fmt ", fmtPayloadWithExtra(1, 1, 8000, 1, 8, {}))
                             .chunk("data", {0x80, 0x81, 0x7F})
                             .chunk("LIST", textBytes("abc"))
                             .bytes();
  EXPECT_EQ(readFile(path), expected);
  // Both pads are there, and the RIFF size counts them.
  EXPECT_EQ(expected.size(), 12u + 26 + 12 + 12);
}

TEST(RiffWriterLayout, ARefusedWriteChangesNothing) {
  const Bytes first = {1, 2, 3, 4};
  const Bytes second = {5, 6, 7, 8};
  struct Attempt {
    const char* name;
    std::uint64_t offset;
    std::int32_t count;
  };
  const std::vector<Attempt> attempts = {{"leaves a gap", 8, 4},
                                         {"overlaps the last block", 0, 4},
                                         {"starts inside the last block", 2, 4},
                                         {"negative count", 4, -4},
                                         {"far beyond", 0xFFFFFFFFFFFFFFF0ull, 4}};
  for (const Attempt& a : attempts) {
    SCOPED_TRACE(a.name);
    ScratchDir dir;
    const auto path = dir.path("r.wav");
    auto file = createFile(path);
    ASSERT_NE(file, nullptr);
    writeAll(*file, 0, first);
    const varn::WaveResult<> refused = file->writeSampleBytes(a.offset, a.count, second.data());
    EXPECT_FALSE(refused);
    EXPECT_EQ(refused.error().code, 4u);
    // The next block still has to continue from the old end.
    writeAll(*file, 4, second);
    finish(*file);
    EXPECT_EQ(readFile(path), stereo16File(false, WavBuilder().chunk("data", concat({first, second}))));
  }
}

TEST(RiffWriterLayout, EachStateRefusesWhatWouldBreakTheLayout) {
  ScratchDir dir;
  const auto path = dir.path("states.wav");
  auto file = createFile(path);
  ASSERT_NE(file, nullptr);
  writeAll(*file, 0, {1, 2, 3, 4});
  // No chunk inside the sample data.
  EXPECT_FALSE(file->beginChunk(fourCC("LIST")));
  EXPECT_FALSE(file->writeChunkBytes("ab", 2));
  ASSERT_TRUE(file->endDataChunk());
  ASSERT_TRUE(file->beginChunk(fourCC("LIST")));
  // One chunk at a time, and no samples into it.
  EXPECT_FALSE(file->beginChunk(fourCC("INFO")));
  expectRefusedWrite(*file, 4, {5, 6, 7, 8});
  ASSERT_TRUE(file->endChunk());
  // The data is closed: more samples would land behind the chunks that follow it.
  expectRefusedWrite(*file, 4, {5, 6, 7, 8});
  ASSERT_TRUE(file->completeFile());
  const Bytes expected = stereo16File(false, WavBuilder().chunk("data", {1, 2, 3, 4}).chunk("LIST", {}));
  EXPECT_EQ(readFile(path), expected);

  // Closed: nothing more reaches the file.
  expectRefusedWrite(*file, 4, {5, 6, 7, 8});
  EXPECT_FALSE(file->beginChunk(fourCC("LIST")));
  EXPECT_FALSE(file->writeChunkBytes("x", 1));
  EXPECT_FALSE(file->endChunk());
  EXPECT_FALSE(file->endDataChunk());
  EXPECT_FALSE(file->completeFile());
  EXPECT_EQ(readFile(path), expected);
}

// A chunk open before the sample data takes no samples either; once it is ended, the data chunk follows it.
TEST(RiffWriterLayout, AChunkBeforeTheDataTakesNoSamples) {
  ScratchDir dir;
  const auto path = dir.path("before.wav");
  auto file = createFile(path);
  ASSERT_NE(file, nullptr);
  ASSERT_TRUE(file->beginChunk(fourCC("LIST")));
  expectRefusedWrite(*file, 0, {1, 2, 3, 4});
  ASSERT_TRUE(file->writeChunkBytes("ab", 2));
  ASSERT_TRUE(file->endChunk());
  writeAll(*file, 0, {1, 2, 3, 4});
  finish(*file);
  EXPECT_EQ(readFile(path),
            stereo16File(false, WavBuilder().chunk("LIST", textBytes("ab")).chunk("data", {1, 2, 3, 4})));
}

// Until the file is closed, its RIFF size and the size of its open data chunk say "read to the end of the
// file", so that a file cut short by a crash reads up to where it stopped; an abandoned file gets true sizes.
TEST(RiffWriterLayout, SizesAreUnknownWhileWrittenAndTrueOnceAbandoned) {
  ScratchDir dir;
  const auto path = dir.path("abandoned.wav");
  const Bytes samples = filled(40000, 0x31);  // more than the stream's buffer: header and samples reach the file
  {
    auto file = createFile(path);
    ASSERT_NE(file, nullptr);
    writeAll(*file, 0, samples);
    const Bytes meanwhile = readFile(path);
    ASSERT_GE(meanwhile.size(), 12u + 26 + 8);
    EXPECT_EQ(Bytes(meanwhile.begin() + 4, meanwhile.begin() + 8), le32(0xFFFFFFFF)) << "RIFF size";
    EXPECT_EQ(Bytes(meanwhile.begin() + 38, meanwhile.begin() + 42), idBytes("data"));
    EXPECT_EQ(Bytes(meanwhile.begin() + 42, meanwhile.begin() + 46), le32(0xFFFFFFFF)) << "data size";
  }
  EXPECT_EQ(readFile(path), stereo16File(false, WavBuilder().chunk("data", samples)));
}

// A chunk after the samples reads as padding of unknown length until it is ended, so that a file cut short by
// a crash meanwhile shows none of its payload as chunks; a file abandoned before it is ended keeps it as padding.
TEST(RiffWriterLayout, AChunkNotYetEndedIsPaddingWhileWrittenAndOnceAbandoned) {
  ScratchDir dir;
  const auto path = dir.path("abandoned.wav");
  const Bytes samples = {1, 2, 3, 4};
  const Bytes payload = filled(40000, 'L');  // more than the stream's buffer: the header reaches the file
  const std::size_t header = 12 + 26 + 8 + samples.size();
  {
    auto file = createFile(path);
    ASSERT_NE(file, nullptr);
    writeAll(*file, 0, samples);
    ASSERT_TRUE(file->endDataChunk());
    ASSERT_TRUE(file->beginChunk(varn::fourCC("iXML")));
    ASSERT_TRUE(file->writeChunkBytes(payload.data(), static_cast<std::uint32_t>(payload.size())));
    const Bytes meanwhile = readFile(path);
    ASSERT_GE(meanwhile.size(), header + 8);
    EXPECT_EQ(Bytes(meanwhile.begin() + 38, meanwhile.begin() + 46), concat({idBytes("data"), le32(4)}));
    EXPECT_EQ(Bytes(meanwhile.begin() + static_cast<std::ptrdiff_t>(header),
                    meanwhile.begin() + static_cast<std::ptrdiff_t>(header + 8)),
              concat({idBytes("JUNK"), le32(0xFFFFFFFF)}));
  }
  EXPECT_EQ(readFile(path), stereo16File(false, WavBuilder().chunk("data", samples).chunk("JUNK", payload)));
}

TEST(RiffWriterLayout, FinishingWithAndWithoutTrailingMetadata) {
  varnhost::HostFormat format;
  const Bytes xmp = textBytes("<x:xmpmeta/>");
  varnhost::HostMetadataBlock before{varn::kXmpBlockType, xmp, 0.1};
  varnhost::HostMetadataBlock after{varn::kPreservedChunkBlockType,
                                    concat({idBytes("bext"), le32(0xDEADBEEF), textBytes("hello")}), 0.9};
  format.blocks = {before, after};
  const Bytes samples = {9, 8, 7, 6};
  for (const bool trailing : {true, false}) {
    SCOPED_TRACE(trailing ? "with trailing metadata" : "without");
    ScratchDir dir;
    const auto path = dir.path("m.wav");
    auto file = createFile(path);
    ASSERT_NE(file, nullptr);
    ASSERT_TRUE(varn::writeHostMetadataBlocks(*file, format, false));
    writeAll(*file, 0, samples);
    ASSERT_TRUE(file->endDataChunk());
    if (trailing) {
      ASSERT_TRUE(varn::writeHostMetadataBlocks(*file, format, true));
    }
    ASSERT_TRUE(file->completeFile());
    WavBuilder expected;
    expected.chunk("_PMX", xmp).chunk("data", samples);
    // The preserved chunk gets a fresh size, and its odd payload a pad byte.
    if (trailing) expected.chunk("bext", textBytes("hello"));
    EXPECT_EQ(readFile(path), stereo16File(false, expected));
  }
}

}  // namespace
}  // namespace varntest
