// The chunk walk on crafted files: pad bytes present or missing, "ds64" size overrides and their table, sizes
// cut at the end of the file, chunks past the RIFF size, skipped empty chunks, and refusals.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TestFiles.h"
#include "WavBuilder.h"
#include "tovcore/File.h"
#include "wave/LittleEndian.h"
#include "wave/RiffChunkReader.h"

namespace {

using namespace varntest;
using varn::RiffChunkReader;

struct Chunk {
  std::string id;
  std::uint64_t size;
  std::uint64_t headerOffset;
  bool operator==(const Chunk&) const = default;
};

std::string idText(std::uint32_t id) {
  std::string text;
  for (int i = 0; i < 4; ++i) text.push_back(static_cast<char>((id >> (8 * i)) & 0xFF));
  return text;
}

void PrintTo(const Chunk& c, std::ostream* os) { *os << "{" << c.id << ", " << c.size << ", @" << c.headerOffset << "}"; }

class RiffChunkReaderTest : public ::testing::Test {
 protected:
  RiffChunkReader scan(const Bytes& bytes) {
    const auto path = scratch.path("file-" + std::to_string(++files) + ".wav");
    writeFile(path, bytes);
    return RiffChunkReader(tovcore::File(tovcore::UTF8ToUTF16(path.string())), false);
  }

  static std::vector<Chunk> tableOf(const RiffChunkReader& reader) {
    std::vector<Chunk> out;
    for (const varn::ChunkInfo& c : reader.chunks()) {
      EXPECT_EQ(c.payloadOffset, c.headerOffset + 8);
      out.push_back({idText(c.id), c.size, c.headerOffset});
    }
    return out;
  }

  ScratchDir scratch;
  int files = 0;
};

const Bytes kFmt = fmtPayload(1, 2, 44100, 4, 16);
const Bytes kEightBytes = {1, 2, 3, 4, 5, 6, 7, 8};

struct WalkCase {
  const char* name;
  Bytes file;
  std::vector<Chunk> chunks;
};

TEST_F(RiffChunkReaderTest, WalksTheTopLevelChunks) {
  const std::vector<WalkCase> cases = {
      {"odd chunk followed by its pad byte",
       WavBuilder().chunk("fmt ", kFmt).chunk("abcd", {9, 9, 9}).chunk("data", kEightBytes).bytes(),
       {{"fmt ", 16, 12}, {"abcd", 3, 36}, {"data", 8, 48}}},
      {"odd chunk whose writer left out the pad byte",
       WavBuilder().chunk("fmt ", kFmt).chunk("abcd", {9, 9, 9}, PadByte::kNone).chunk("data", kEightBytes).bytes(),
       {{"fmt ", 16, 12}, {"abcd", 3, 36}, {"data", 8, 47}}},
      {"pad byte missing after an odd chunk at an odd offset",
       WavBuilder()
           .chunk("abcd", {1}, PadByte::kNone)
           .chunk("efgh", {1, 2, 3}, PadByte::kNone)
           .chunk("data", kEightBytes)
           .bytes(),
       {{"abcd", 1, 12}, {"efgh", 3, 21}, {"data", 8, 32}}},
      {"chunks behind the end the RIFF size gives",
       WavBuilder().riffSize(4 + 24).chunk("fmt ", kFmt).chunk("data", kEightBytes).chunk("LIST", {1, 2}).bytes(),
       {{"fmt ", 16, 12}, {"data", 8, 36}, {"LIST", 2, 52}}},
      {"RIFF size of 0xFFFFFFFF on a file of two data chunks",
       WavBuilder().riffSize(0xFFFFFFFF).chunk("fmt ", kFmt).chunk("data", kEightBytes).chunk("data", {1, 2, 3, 4}).bytes(),
       {{"fmt ", 16, 12}, {"data", 8, 36}, {"data", 4, 52}}},
      {"fmt after data",
       WavBuilder().chunk("data", kEightBytes).chunk("fmt ", kFmt).bytes(),
       {{"data", 8, 12}, {"fmt ", 16, 28}}},
      {"empty chunks and a zero id are passed over",
       WavBuilder()
           .chunk("fmt ", kFmt)
           .chunk("data", {})
           .chunkWithSize(std::string(4, '\0'), 4, {7, 7, 7, 7})
           .chunk("abcd", {1, 2})
           .bytes(),
       {{"fmt ", 16, 12}, {"abcd", 2, 56}}},
      {"a chunk claiming more than the file holds is cut to what remains",
       WavBuilder().chunk("fmt ", kFmt).chunkWithSize("data", 1000, kEightBytes).bytes(),
       {{"fmt ", 16, 12}, {"data", 8, 36}}},
      {"a size field of 0xFFFFFFFF without ds64 is cut as well",
       WavBuilder("RF64").chunk("fmt ", kFmt).chunkWithSize("data", 0xFFFFFFFF, kEightBytes).bytes(),
       {{"fmt ", 16, 12}, {"data", 8, 36}}},
      {"trailing bytes too few for a chunk header end the walk cleanly",
       WavBuilder().chunk("fmt ", kFmt).raw({1, 2, 3, 4, 5, 6, 7, 8}).bytes(),
       {{"fmt ", 16, 12}}},
      {"nine trailing bytes make a chunk of one byte",
       WavBuilder().chunk("fmt ", kFmt).raw({'a', 'b', 'c', 'd', 0xFF, 0xFF, 0, 0, 42}).bytes(),
       {{"fmt ", 16, 12}, {"abcd", 1, 36}}},
      {"a chunk holding sub-chunks is one entry",
       WavBuilder().chunk("LIST", concat({idBytes("INFO"), idBytes("ICMT"), le32(2), {'h', 'i'}})).chunk("fmt ", kFmt).bytes(),
       {{"LIST", 14, 12}, {"fmt ", 16, 34}}},
  };
  for (const WalkCase& c : cases) {
    SCOPED_TRACE(c.name);
    const RiffChunkReader reader = scan(c.file);
    EXPECT_EQ(reader.status(), RiffChunkReader::kScanned);
    EXPECT_EQ(reader.formType(), varn::kIdWAVE);
    EXPECT_EQ(tableOf(reader), c.chunks);
  }
}

// Pad byte or not, the same chunks with the same sizes.
TEST_F(RiffChunkReaderTest, PadBytePresentOrMissingGivesTheSameChunks) {
  auto build = [](PadByte pad) {
    return WavBuilder().chunk("fmt ", kFmt).chunk("odd1", {1, 2, 3}, pad).chunk("odd2", {4}, pad).chunk("data", kEightBytes, pad).bytes();
  };
  auto idsAndSizes = [](const std::vector<Chunk>& chunks) {
    std::vector<std::pair<std::string, std::uint64_t>> out;
    for (const Chunk& c : chunks) out.emplace_back(c.id, c.size);
    return out;
  };
  EXPECT_EQ(idsAndSizes(tableOf(scan(build(PadByte::kIfOdd)))), idsAndSizes(tableOf(scan(build(PadByte::kNone)))));
}

struct Ds64Case {
  const char* name;
  Bytes file;
  std::vector<std::pair<std::string, std::uint64_t>> overrides;
  std::vector<Chunk> chunks;
};

TEST_F(RiffChunkReaderTest, Ds64SizesOverrideTheSizeFields) {
  const Bytes after = concat({idBytes("tail"), le32(2), {1, 2}});
  const std::vector<Ds64Case> cases = {
      {"data size from ds64 without a table",
       WavBuilder("RF64").riffSize(0xFFFFFFFF)
           .chunk("ds64", ds64Payload(100, 8, 2))
           .chunk("fmt ", kFmt)
           .chunkWithSize("data", 0xFFFFFFFF, kEightBytes)
           .raw(after)
           .bytes(),
       {{"data", 8}},
       {{"ds64", 28, 12}, {"fmt ", 16, 48}, {"data", 8, 72}, {"tail", 2, 88}}},
      {"every data chunk takes the ds64 size, cut at the end of the file",
       WavBuilder("RF64")
           .chunk("ds64", ds64Payload(100, 6, 2))
           .chunkWithSize("data", 0xFFFFFFFF, {1, 2, 3, 4, 5, 6})
           .chunkWithSize("data", 2, {7, 8})
           .bytes(),
       {{"data", 6}},
       {{"ds64", 28, 12}, {"data", 6, 48}, {"data", 2, 62}}},
      {"a table of two entries read at payload offsets 28 and 40",
       WavBuilder("RF64")
           .chunk("ds64", ds64Payload(100, 8, 2, {{"abcd", 3}, {"efgh", 2}}))
           .chunkWithSize("abcd", 0xFFFFFFFF, {1, 2, 3})
           .chunkWithSize("efgh", 0xFFFFFFFF, {4, 5})
           .chunk("data", kEightBytes)
           .bytes(),
       {{"data", 8}, {"abcd", 3}, {"efgh", 2}},
       {{"ds64", 52, 12}, {"abcd", 3, 72}, {"efgh", 2, 84}, {"data", 8, 94}}},
      {"the first override of an id wins: a table entry for data is shadowed",
       WavBuilder("RF64").chunk("ds64", ds64Payload(0, 4, 0, {{"data", 2}})).chunkWithSize("data", 0, {1, 2, 3, 4}).bytes(),
       {{"data", 4}, {"data", 2}},
       {{"ds64", 40, 12}, {"data", 4, 60}}},
      {"a table longer than its payload gives no table overrides",
       WavBuilder("RF64")
           .chunk("ds64", concat({le64(0), le64(4), le64(0), le32(1), filled(8)}))
           .chunk("data", {1, 2, 3, 4})
           .bytes(),
       {{"data", 4}},
       {{"ds64", 36, 12}, {"data", 4, 56}}},
      {"a hostile entry count does not overflow the table check",
       WavBuilder("RF64")
           .chunk("ds64", concat({le64(0), le64(4), le64(0), le32(0xFFFFFFFF), idBytes("data"), le64(1)}))
           .chunk("data", {1, 2, 3, 4})
           .bytes(),
       {{"data", 4}},
       {{"ds64", 40, 12}, {"data", 4, 60}}},
      {"a ds64 of 27 bytes is walked like any chunk",
       WavBuilder("RF64").chunk("ds64", filled(27, 0xFF)).chunkWithSize("data", 0xFFFFFFFF, kEightBytes).bytes(),
       {},
       {{"ds64", 27, 12}, {"data", 8, 48}}},
      {"a ds64 beyond 65536 bytes is walked like any chunk",
       WavBuilder("RF64").chunk("ds64", concat({ds64Payload(0, 2, 0), filled(65536 - 28 + 2)})).chunk("data", {1, 2}).bytes(),
       {},
       {{"ds64", 65538, 12}, {"data", 2, 65558}}},
      {"a ds64 that is not the first chunk is ignored",
       WavBuilder("RF64").chunk("JUNK", {0, 0}).chunk("ds64", ds64Payload(0, 2, 0)).chunkWithSize("data", 0xFFFFFFFF, {1, 2, 3, 4}).bytes(),
       {},
       {{"JUNK", 2, 12}, {"ds64", 28, 22}, {"data", 4, 58}}},
      {"a RIFF header honours a first ds64 as well",
       WavBuilder("RIFF").chunk("ds64", ds64Payload(0, 2, 0)).chunk("data", {1, 2, 3, 4}).bytes(),
       {{"data", 2}},
       {{"ds64", 28, 12}, {"data", 2, 48}}},
  };
  for (const Ds64Case& c : cases) {
    SCOPED_TRACE(c.name);
    const RiffChunkReader reader = scan(c.file);
    ASSERT_EQ(reader.status(), RiffChunkReader::kScanned);
    std::vector<std::pair<std::string, std::uint64_t>> overrides;
    for (const varn::SizeOverride& o : reader.sizeOverrides()) overrides.emplace_back(idText(o.id), o.size);
    EXPECT_EQ(overrides, c.overrides);
    EXPECT_EQ(tableOf(reader), c.chunks);
  }
}

struct StatusCase {
  const char* name;
  Bytes file;
  std::int32_t status;
  std::uint32_t formType;
};

TEST_F(RiffChunkReaderTest, HeaderDecidesTheStatus) {
  const std::vector<StatusCase> cases = {
      {"RIFX is not a RIFF file", WavBuilder("RIFX").chunk("fmt ", kFmt).bytes(), RiffChunkReader::kNotRiff, 0},
      {"lower-case riff is not either", WavBuilder("riff").chunk("fmt ", kFmt).bytes(), RiffChunkReader::kNotRiff, 0},
      {"a file shorter than the header", Bytes{'R', 'I', 'F', 'F', 0, 0}, RiffChunkReader::kStreamFailed, 0},
      {"a header without room for a chunk header", WavBuilder().bytes(), RiffChunkReader::kStreamFailed, 0},
      {"a ds64 whose payload is cut short", WavBuilder("RF64").chunkWithSize("ds64", 28, filled(10)).bytes(),
       RiffChunkReader::kStreamFailed, 0},
      {"any form type is scanned", WavBuilder("RIFF", "AVI ").chunk("abcd", {1, 2}).bytes(), RiffChunkReader::kScanned,
       varn::fourCC("AVI ")},
      {"RF64 with a WAVE form", WavBuilder("RF64").chunk("fmt ", kFmt).bytes(), RiffChunkReader::kScanned, varn::kIdWAVE},
  };
  for (const StatusCase& c : cases) {
    SCOPED_TRACE(c.name);
    const RiffChunkReader reader = scan(c.file);
    EXPECT_EQ(reader.status(), c.status);
    EXPECT_EQ(reader.formType(), c.formType);
    if (c.status != RiffChunkReader::kScanned) {
      EXPECT_TRUE(reader.chunks().empty());
    }
  }
}

TEST_F(RiffChunkReaderTest, MissingFileIsAStreamFailure) {
  const RiffChunkReader reader(tovcore::File(tovcore::UTF8ToUTF16(scratch.path("absent.wav").string())), false);
  EXPECT_EQ(reader.status(), RiffChunkReader::kStreamFailed);
}

// A sparse file of zeros is a walk of empty 8-byte headers: it is given up instead of read 8 bytes at a time.
TEST_F(RiffChunkReaderTest, EndlessEmptyChunksAreGivenUp) {
  const auto path = scratch.path("zeros.wav");
  writeFile(path, WavBuilder().chunk("fmt ", kFmt).bytes());
  setFileLength(path, 36 + 8 * (RiffChunkReader::kMostChunkHeaders + 16));
  const RiffChunkReader reader(tovcore::File(tovcore::UTF8ToUTF16(path.string())), false);
  EXPECT_EQ(reader.status(), RiffChunkReader::kStreamFailed);
  EXPECT_TRUE(reader.chunks().empty());
}

}  // namespace
