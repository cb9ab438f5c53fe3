// The chunk walk on crafted files: pad bytes present or missing, "ds64" size overrides and their table, sizes
// cut at the end of the file, chunks past the RIFF size, skipped empty chunks and zero runs, data sizes a writer
// never wrote, what counts as chunks after a declared end, pad bytes that are not zero, the cap on listed
// chunks, the rules the walk names, and refusals.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "TestFiles.h"
#include "WavBuilder.h"
#include "tovcore/File.h"
#include "wave/LittleEndian.h"
#include "wave/RiffChunkReader.h"

namespace {

using namespace varntest;
using varn::kDataLengthUnknown;
using varn::kHeaderUnfinished;
using varn::kPadByteMissing;
using varn::kSizeCutAtEndOfFile;
using varn::kZeroRunSkipped;
using varn::RiffChunkReader;

// Builds small crafted files, and sparse ones of several GiB, in a scratch directory, opens a
// RiffChunkReader on each and compares its report with tables worked out by hand. The tests are
// largely lists of cases: scan or check writes the file, and tableOf turns the reader's result
// into Chunk values. In these, the size is the payload's after overrides and cuts, without header
// or pad byte, and the offset is that of the header, counted from the start of the file. Where the
// rules applied are checked too, they are compared as one set of flags, so an extra flag fails as
// surely as a missing one.
struct Chunk {
  std::string id;
  std::uint64_t size;
  std::uint64_t headerOffset;
  // Compares member by member, which lets whole tables be checked with one EXPECT_EQ on vectors.
  bool operator==(const Chunk&) const = default;
};

// Takes the lowest byte first, because ids are held as little-endian numbers: the first letter in
// the file is in bits 0 to 7, the fourth in bits 24 to 31.
std::string idText(std::uint32_t id) {
  std::string text;
  for (int i = 0; i < 4; ++i) text.push_back(static_cast<char>((id >> (8 * i)) & 0xFF));
  return text;
}

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the same namespace as
// Chunk. Without it a failed table comparison would not show the ids and offsets in this readable
// form.
void PrintTo(const Chunk& c, std::ostream* os) {
  *os << "{" << c.id << ", " << c.size << ", @" << c.headerOffset << "}";
}

struct RepairCase {
  const char* name;
  Bytes file;
  std::vector<Chunk> chunks;
  // Flags joined with |, since one file can need several rules; 0 means the file was read as it
  // stands.
  std::uint32_t repairs;
};

class RiffChunkReaderTest : public ::testing::Test {
 protected:
  // The reader does its walk while it is constructed, so the result can be queried at once and
  // there is no separate scan step. Each call writes a file of its own, numbered by the counter.
  RiffChunkReader scan(const Bytes& bytes) {
    const auto path = scratch.path("file-" + std::to_string(++files) + ".wav");
    writeFile(path, bytes);
    return RiffChunkReader(tovcore::File(tovcore::UTF8ToUTF16(path.string())), false);
  }

  static std::vector<Chunk> tableOf(const RiffChunkReader& reader) {
    std::vector<Chunk> out;
    for (const varn::ChunkInfo& c : reader.chunks()) {
      // Checked here for the sake of each test that uses the table: the payload begins right
      // behind the 8-byte header (4 bytes of id, 4 of size), also when the size came from ds64 or
      // was cut.
      EXPECT_EQ(c.payloadOffset, c.headerOffset + 8);
      out.push_back({idText(c.id), c.size, c.headerOffset});
    }
    return out;
  }

  // Each file scans to its chunk table, naming the rules the walk applied.
  void checkRepairs(const std::vector<RepairCase>& cases) {
    for (const RepairCase& c : cases) {
      // The cases share the same expectation lines, so the name in the trace is what tells which
      // one failed.
      SCOPED_TRACE(c.name);
      const RiffChunkReader reader = scan(c.file);
      EXPECT_EQ(reader.status(), RiffChunkReader::kScanned);
      EXPECT_EQ(tableOf(reader), c.chunks);
      EXPECT_EQ(reader.repairs(), c.repairs);
    }
  }

  ScratchDir scratch;
  // GoogleTest makes a new fixture object for each test, so the count starts at 0 every time. Both
  // scan and the sparse check draw their file names from it.
  int files = 0;
};

// The payload is 16 bytes, and many expected offsets build on that: a format chunk at offset 12,
// right behind the RIFF header, takes 8 + 16 bytes, so the next header is at 36. Changing its
// length would shift those tables.
const Bytes kFmt = fmtPayload(1, 2, 44100, 4, 16);
// Even in length, so it needs no pad byte: with its header at 36 the chunk ends at 52.
const Bytes kEightBytes = {1, 2, 3, 4, 5, 6, 7, 8};

// Has no repairs field, so these cases check the chunk table and leave the rules applied
// unchecked.
struct WalkCase {
  const char* name;
  Bytes file;
  std::vector<Chunk> chunks;
};

// Offsets follow from header plus payload plus pad. In the first case "abcd" is at 36, its three
// bytes fill 44 to 46, the pad byte is 47 and "data" begins at 48; without the pad byte it begins
// at 47. Parity belongs to the size, not to the file offset, which the case with "efgh" at 21
// covers. A header with nothing behind it is not listed, so eight trailing bytes add no chunk
// while nine give one of a single byte, its claimed 65535 cut to 1.
TEST_F(RiffChunkReaderTest, WalksTheTopLevelChunks) {
  // clang-format off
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
  // clang-format on
  for (const WalkCase& c : cases) {
    SCOPED_TRACE(c.name);
    const RiffChunkReader reader = scan(c.file);
    EXPECT_EQ(reader.status(), RiffChunkReader::kScanned);
    // The form type is read from the header and is the same for the RIFF and the RF64 files in
    // this list.
    EXPECT_EQ(reader.formType(), varn::kIdWAVE);
    EXPECT_EQ(tableOf(reader), c.chunks);
  }
}

// Pad byte or not, the same chunks with the same sizes.
TEST_F(RiffChunkReaderTest, PadBytePresentOrMissingGivesTheSameChunks) {
  // The sizes 3 and 1 are both odd, so the two files differ by two bytes: "data" begins at 58 with
  // the pad bytes and at 56 without them. The data payload is even and gets no pad byte either
  // way.
  auto build = [](PadByte pad) {
    return WavBuilder()
        .chunk("fmt ", kFmt)
        .chunk("odd1", {1, 2, 3}, pad)
        .chunk("odd2", {4}, pad)
        .chunk("data", kEightBytes, pad)
        .bytes();
  };
  // Leaves the header offsets out, because they rightly differ between the two files; ids, sizes
  // and their order must not.
  auto idsAndSizes = [](const std::vector<Chunk>& chunks) {
    std::vector<std::pair<std::string, std::uint64_t>> out;
    for (const Chunk& c : chunks) out.emplace_back(c.id, c.size);
    return out;
  };
  EXPECT_EQ(idsAndSizes(tableOf(scan(build(PadByte::kIfOdd)))), idsAndSizes(tableOf(scan(build(PadByte::kNone)))));
}

// The overrides are listed in the order the reader keeps them: the data size from the fixed part
// of ds64 first, then the table entries as they stand, repeated ids included.
struct Ds64Case {
  const char* name;
  Bytes file;
  std::vector<std::pair<std::string, std::uint64_t>> overrides;
  std::vector<Chunk> chunks;
};

// The fixed part of ds64 is 28 bytes and each table entry 12, so two entries give a payload of 52
// and the next header is at 12 + 8 + 52 = 72. In the case with a count of 0xFFFFFFFF, 28 + 12 *
// count would wrap to 16 in 32 bits and seem to fit the 40-byte payload, so that sum has to be
// made in wider arithmetic. The override also replaces size fields that look valid: a field of 4
// becomes 2 in the last case.
TEST_F(RiffChunkReaderTest, Ds64SizesOverrideTheSizeFields) {
  // A chunk right behind the data shows that the walk goes on from the overridden size: 72 + 8 + 8
  // = 88. A walk that used the 0xFFFFFFFF in the field would be cut at the end of the file and
  // miss it.
  const Bytes after = concat({idBytes("tail"), le32(2), {1, 2}});
  // clang-format off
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
  // clang-format on
  for (const Ds64Case& c : cases) {
    SCOPED_TRACE(c.name);
    const RiffChunkReader reader = scan(c.file);
    // An ASSERT, unlike the EXPECT in the other walks: a failed scan leaves nothing worth
    // comparing, and it ends the whole test, later cases included.
    ASSERT_EQ(reader.status(), RiffChunkReader::kScanned);
    std::vector<std::pair<std::string, std::uint64_t>> overrides;
    // Reads the raw list and not the sizes in effect, so a shadowed entry such as the second
    // "data" still has to be there.
    for (const varn::SizeOverride& o : reader.sizeOverrides()) overrides.emplace_back(idText(o.id), o.size);
    EXPECT_EQ(overrides, c.overrides);
    EXPECT_EQ(tableOf(reader), c.chunks);
  }
}

struct StatusCase {
  const char* name;
  Bytes file;
  std::int32_t status;
  // Stays 0 unless the scan succeeded, even where the file does name a form.
  std::uint32_t formType;
};

// A wrong signature and a file that ends too early are told apart: six bytes that begin with
// "RIFF" are a failed stream, not a foreign format. So is a bare 12-byte header, which has no room
// for a first chunk header. A first ds64 that claims 28 bytes and has 10 also fails, whereas other
// chunks are cut to what remains, since its sizes are needed before the walk can start. The form
// type is reported and not judged, so "AVI " is scanned too.
TEST_F(RiffChunkReaderTest, HeaderDecidesTheStatus) {
  // clang-format off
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
  // clang-format on
  for (const StatusCase& c : cases) {
    SCOPED_TRACE(c.name);
    const RiffChunkReader reader = scan(c.file);
    EXPECT_EQ(reader.status(), c.status);
    EXPECT_EQ(reader.formType(), c.formType);
    // A failed scan must not leave a partial table that a caller could take for the file's
    // contents.
    if (c.status != RiffChunkReader::kScanned) {
      EXPECT_TRUE(reader.chunks().empty());
    }
  }
}

// The file is never written, so opening it fails. That has to show in the status: an exception
// from the constructor would fail this test as well.
TEST_F(RiffChunkReaderTest, MissingFileIsAStreamFailure) {
  const RiffChunkReader reader(tovcore::File(tovcore::UTF8ToUTF16(scratch.path("absent.wav").string())), false);
  EXPECT_EQ(reader.status(), RiffChunkReader::kStreamFailed);
}

// Both units are 64 bits wide so that products such as 4 * kGiB, which is 2 to the power of 32, do
// not wrap.
constexpr std::uint64_t kMiB = std::uint64_t{1} << 20;
constexpr std::uint64_t kGiB = std::uint64_t{1} << 30;
// Typed like the repairs field, and stands for a file to which no rule was applied.
constexpr std::uint32_t kNoRepair = 0;

// A file of `length` bytes: the head, zeros (a hole where the file system allows), and bytes written at offsets.
struct SparseCase {
  const char* name;
  Bytes head;
  // The length of the whole file, head included. What neither the head nor the writes cover reads
  // as zeros.
  std::uint64_t length;
  // Offsets count from the start of the file, not from the end of the head, so they can be
  // compared with the expected header offsets directly.
  std::vector<std::pair<std::uint64_t, Bytes>> writes;
  std::vector<Chunk> chunks;
  std::uint32_t repairs;
};

class RiffChunkReaderSparseTest : public RiffChunkReaderTest {
 protected:
  void check(const std::vector<SparseCase>& cases) {
    for (const SparseCase& c : cases) {
      SCOPED_TRACE(c.name);
      const auto path = scratch.path("sparse-" + std::to_string(++files) + ".wav");
      writeFile(path, c.head);
      // The length is set before the writes, so bytes placed beyond 4 GiB land inside the file and
      // what lies around them remains a hole.
      setFileLength(path, c.length);
      for (const auto& [offset, bytes] : c.writes) writeAt(path, offset, bytes);
      // Lengths reach beyond 5 GiB, so where holes are not supported the check stops here before
      // the reader goes through the file. The limit leaves room for the one large head that is
      // really written, a little over 8 MiB of empty chunks.
      ASSERT_LT(allocatedBytes(path), 64 * kMiB) << "the fixture must stay sparse";
      const RiffChunkReader reader(tovcore::File(tovcore::UTF8ToUTF16(path.string())), false);
      EXPECT_EQ(reader.status(), RiffChunkReader::kScanned);
      EXPECT_EQ(tableOf(reader), c.chunks);
      EXPECT_EQ(reader.repairs(), c.repairs);
      // Each file goes before the next case makes its own, so these lengths do not add up on a
      // disk.
      std::filesystem::remove(path);
    }
  }
};

// An empty chunk is just its header, 8 bytes with a size of 0, hence the amount reserved. The id
// is not zero, which sets these apart from a run of zeros: they are passed over without a flag.
Bytes emptyChunks(std::size_t count) {
  Bytes out;
  out.reserve(8 * count);
  const Bytes one = concat({idBytes("abcd"), le32(0)});
  for (std::size_t i = 0; i < count; ++i) out.insert(out.end(), one.begin(), one.end());
  return out;
}

// Recorders preallocate and do not always trim; a run of zeros is skipped in large reads, not walked as empty
// headers, and neither zeros nor empty chunks are listed or limit the walk.
TEST_F(RiffChunkReaderSparseTest, ZeroRunsAndEmptyChunksDoNotEndTheWalk) {
  // 52 bytes long, so the zeros or empty chunks put behind it begin at offset 52.
  const Bytes fmtAndData = WavBuilder().chunk("fmt ", kFmt).chunk("data", kEightBytes).bytes();
  const Bytes fmtOnly = WavBuilder().chunk("fmt ", kFmt).bytes();
  // The format chunk ends at 36, so this is where the data header goes after 9 MiB of zeros. It
  // must be found at exactly this offset, which shows that skipping in large reads does not lose
  // or overrun the first header that is not zero.
  const std::uint64_t dataAfterZeros = 36 + 9 * kMiB;
  // Read as empty headers, 9 MiB of zeros would be 1,179,648 of them, which is more than 2 to the
  // power of 20, as is the count of empty chunks in the last case. A limit of a million steps on
  // the walk would therefore end it before the data behind the zeros. The five extra bytes in the
  // second case are too few for a header and must not turn into a chunk.
  check({
      {"9 MiB of zeros after the data",
       fmtAndData,
       52 + 9 * kMiB,
       {},
       {{"fmt ", 16, 12}, {"data", 8, 36}},
       kZeroRunSkipped},
      {"zeros up to a last partial header",
       fmtAndData,
       52 + 9 * kMiB + 5,
       {},
       {{"fmt ", 16, 12}, {"data", 8, 36}},
       kZeroRunSkipped},
      {"9 MiB of zeros between the format and the data chunk",
       fmtOnly,
       dataAfterZeros + 16,
       {{dataAfterZeros, concat({idBytes("data"), le32(8), kEightBytes})}},
       {{"fmt ", 16, 12}, {"data", 8, dataAfterZeros}},
       kZeroRunSkipped},
      {"a million empty chunks after the data",
       concat({fmtAndData, emptyChunks((1u << 20) + 16)}),
       52 + 8 * ((1u << 20) + 16),
       {},
       {{"fmt ", 16, 12}, {"data", 8, 36}},
       kNoRepair},
  });
}

// Sizes a writer never learnt: 0xFFFFFFFF (streamed, or still recording) and 0 outside the RIFF size (died
// before fixing its header) run to the end of the file beyond 4 GiB too; explicit sizes, RF64 and the legacy
// layout of several data chunks read as they always did.
TEST_F(RiffChunkReaderSparseTest, SizesNeverWrittenRunToTheEndBeyondFourGiB) {
  // The head stops right after the data header, at 12 + 24 + 8 = 44 bytes. The length set later
  // supplies the payload, so the declared size and the bytes really present are chosen
  // independently.
  auto headOf = [](std::uint32_t riffSize, std::uint32_t dataSize) {
    return WavBuilder().riffSize(riffSize).chunk("fmt ", kFmt).raw(concat({idBytes("data"), le32(dataSize)})).bytes();
  };
  // Made in 64 bits: 44 + 0xFFFFFFFF is 4,294,967,339, which a 32-bit sum would wrap to 43.
  const std::uint64_t explicitEnd = 44 + std::uint64_t{0xFFFFFFFF};  // odd: its pad byte comes first
  const std::uint64_t next = explicitEnd + 1;
  // Looks like a chunk of 16 bytes, but what follows it is zeros to the end of the file. It must
  // not make the reader believe that the data ended at the 4 GiB mark.
  const Bytes chunkLike = concat({idBytes("abcd"), le32(16)});
  // A data size of 0xFFFFFFFF can be meant literally or stand for an unknown length, and the bytes
  // behind that many decide. "LIST" and "_PMX" take 12 + 10 bytes and end exactly with the file,
  // so the size is literal; the same holds for a further data chunk. The lone look-alike header
  // does not count, and the data then runs on to its full 4.5 GiB. In the RF64 case the headers
  // end at 80, so "tail" is expected at 80 + 4 GiB + 6.
  check({
      {"streamed: RIFF and data sizes 0xFFFFFFFF, chunk-like samples at the 4 GiB mark",
       headOf(0xFFFFFFFF, 0xFFFFFFFF),
       44 + 4 * kGiB + kGiB / 2,
       {{next, chunkLike}},
       {{"fmt ", 16, 12}, {"data", 4 * kGiB + kGiB / 2, 36}},
       kDataLengthUnknown},
      {"unfinished: RIFF and data sizes 0",
       headOf(0, 0),
       44 + 5 * kGiB + 3,
       {},
       {{"fmt ", 16, 12}, {"data", 5 * kGiB + 3, 36}},
       kHeaderUnfinished},
      {"unfinished: RIFF size 8",
       headOf(8, 0),
       44 + 5 * kGiB,
       {},
       {{"fmt ", 16, 12}, {"data", 5 * kGiB, 36}},
       kHeaderUnfinished},
      {"legacy: 0xFFFFFFFF bytes of data, the pad byte, the next data chunk",
       headOf(0xFFFFFFFF, 0xFFFFFFFF),
       next + 8 + 512 * kMiB,
       {{next, concat({idBytes("data"), le32(512 * kMiB)})}},
       {{"fmt ", 16, 12}, {"data", 0xFFFFFFFF, 36}, {"data", 512 * kMiB, next}},
       kNoRepair},
      {"legacy without the pad byte",
       headOf(0xFFFFFFFF, 0xFFFFFFFF),
       explicitEnd + 8 + 512 * kMiB,
       {{explicitEnd, concat({idBytes("data"), le32(512 * kMiB)})}},
       {{"fmt ", 16, 12}, {"data", 0xFFFFFFFF, 36}, {"data", 512 * kMiB, explicitEnd}},
       kPadByteMissing},
      {"0xFFFFFFFF bytes of data, then chunks up to the end",
       headOf(0xFFFFFFFF, 0xFFFFFFFF),
       next + 12 + 10,
       {{next, concat({idBytes("LIST"), le32(4), {1, 2, 3, 4}, idBytes("_PMX"), le32(2), {'<', '>'}})}},
       {{"fmt ", 16, 12}, {"data", 0xFFFFFFFF, 36}, {"LIST", 4, next}, {"_PMX", 2, next + 12}},
       kNoRepair},
      {"RF64 takes the data size from ds64",
       WavBuilder("RF64")
           .riffSize(0xFFFFFFFF)
           .chunk("ds64", ds64Payload(0, 4 * kGiB + 6, 0))
           .chunk("fmt ", kFmt)
           .raw(concat({idBytes("data"), le32(0xFFFFFFFF)}))
           .bytes(),
       80 + 4 * kGiB + 6 + 10,
       {{80 + 4 * kGiB + 6, concat({idBytes("tail"), le32(2), {1, 2}})}},
       {{"ds64", 28, 12}, {"fmt ", 16, 48}, {"data", 4 * kGiB + 6, 72}, {"tail", 2, 80 + 4 * kGiB + 6}},
       kNoRepair},
  });
}

// Each rule the walk applies is named; a file as its writer meant it names none.
TEST_F(RiffChunkReaderTest, NamesTheRulesItApplied) {
  // clang-format off
  const std::vector<RepairCase> cases = {
      {"a file as written", WavBuilder().chunk("fmt ", kFmt).chunk("abcd", {1}).chunk("data", kEightBytes).bytes(),
       {{"fmt ", 16, 12}, {"abcd", 1, 36}, {"data", 8, 46}}, kNoRepair},
      {"a missing pad byte", WavBuilder().chunk("abcd", {1}, PadByte::kNone).chunk("fmt ", kFmt).bytes(),
       {{"abcd", 1, 12}, {"fmt ", 16, 21}}, kPadByteMissing},
      {"a size beyond the file", WavBuilder().chunk("fmt ", kFmt).chunkWithSize("data", 1000, kEightBytes).bytes(),
       {{"fmt ", 16, 12}, {"data", 8, 36}}, kSizeCutAtEndOfFile},
      {"streamed data short of 4 GiB",
       WavBuilder().riffSize(0xFFFFFFFF).chunk("fmt ", kFmt).chunkWithSize("data", 0xFFFFFFFF, filled(10)).bytes(),
       {{"fmt ", 16, 12}, {"data", 10, 36}}, kDataLengthUnknown},
      {"unfinished header, RIFF size 0",
       WavBuilder().riffSize(0).chunk("fmt ", kFmt).chunkWithSize("data", 0, filled(10)).bytes(),
       {{"fmt ", 16, 12}, {"data", 10, 36}}, kHeaderUnfinished},
      {"unfinished header, RIFF size 8: its odd tail is kept",
       WavBuilder().riffSize(8).chunk("fmt ", kFmt).chunkWithSize("data", 0, filled(9), PadByte::kNone).bytes(),
       {{"fmt ", 16, 12}, {"data", 9, 36}}, kHeaderUnfinished},
      {"a finished empty data chunk", WavBuilder().chunk("fmt ", kFmt).chunk("data", {}).bytes(), {{"fmt ", 16, 12}},
       kNoRepair},
      {"an empty data chunk inside the RIFF size, then a chunk",
       WavBuilder().chunk("fmt ", kFmt).chunk("data", {}).chunk("LIST", {1, 2}).bytes(),
       {{"fmt ", 16, 12}, {"LIST", 2, 44}}, kNoRepair},
      {"an empty data chunk outside the RIFF size, chunks after it",
       WavBuilder().riffSize(0).chunk("fmt ", kFmt).chunk("data", {}).chunk("LIST", {1, 2}).chunk("fmt ", kFmt).bytes(),
       {{"fmt ", 16, 12}, {"LIST", 2, 44}, {"fmt ", 16, 54}}, kNoRepair},
      {"an empty data chunk outside the RIFF size with at most a header after it",
       WavBuilder().riffSize(0).chunk("fmt ", kFmt).chunk("data", {}).raw(filled(8, 1)).bytes(), {{"fmt ", 16, 12}},
       kNoRepair},
      {"an RF64 data chunk that ds64 sizes 0 stays empty",
       WavBuilder("RF64").riffSize(0).chunk("ds64", ds64Payload(0, 0, 0)).chunk("fmt ", kFmt)
           .chunkWithSize("data", 0, filled(8)).bytes(),
       {{"ds64", 28, 12}, {"fmt ", 16, 48}}, kNoRepair},
      {"zeros where a header belongs", WavBuilder().chunk("fmt ", kFmt).raw(filled(16)).chunk("data", kEightBytes).bytes(),
       {{"fmt ", 16, 12}, {"data", 8, 52}}, kZeroRunSkipped},
  };
  // clang-format on
  checkRepairs(cases);
}

// Sizes a writer never fixed: a header written whole for an empty file (its RIFF end exactly at the data
// payload), and RF64 from a pipe or a killed recording ("ds64" sizes 0, data field 0xFFFFFFFF). The samples run
// to the end of the file; a finished RF64 file whose data is truly empty stays empty.
TEST_F(RiffChunkReaderTest, HeadersNeverFixedReadToTheEndOfTheFile) {
  // Bytes of 1 and not 0, so the payload cannot be taken for a run of zeros or for empty chunks.
  const Bytes samples = filled(2048, 1);
  // These ten bytes follow the empty data chunk of the finished RF64 file, whose payload would
  // begin at 80, and so end at 90. The RIFF size leaves out the first 8 bytes, hence the 82 in
  // that ds64, which puts the data inside the declared end. With 64 the end is 72, short of the
  // payload at 80, and the header counts as unfinished.
  const Bytes list = concat({idBytes("LIST"), le32(2), {1, 2}});
  // clang-format off
  const std::vector<RepairCase> cases = {
      {"RIFF size 36: the end of an empty file's header",
       WavBuilder().riffSize(36).chunk("fmt ", kFmt).chunkWithSize("data", 0, samples).bytes(),
       {{"fmt ", 16, 12}, {"data", 2048, 36}}, kHeaderUnfinished},
      {"RF64 from a pipe: ds64 RIFF and data sizes 0",
       WavBuilder("RF64").riffSize(0xFFFFFFFF).chunk("ds64", ds64Payload(0, 0, 0)).chunk("fmt ", kFmt)
           .chunkWithSize("data", 0xFFFFFFFF, samples).bytes(),
       {{"ds64", 28, 12}, {"fmt ", 16, 48}, {"data", 2048, 72}}, kHeaderUnfinished},
      {"RF64 whose ds64 RIFF size falls short of the data payload",
       WavBuilder("RF64").riffSize(0xFFFFFFFF).chunk("ds64", ds64Payload(64, 0, 0)).chunk("fmt ", kFmt)
           .chunkWithSize("data", 0xFFFFFFFF, samples).bytes(),
       {{"ds64", 28, 12}, {"fmt ", 16, 48}, {"data", 2048, 72}}, kHeaderUnfinished},
      {"a finished RF64 file whose data is empty",
       WavBuilder("RF64").riffSize(0xFFFFFFFF).chunk("ds64", ds64Payload(82, 0, 0)).chunk("fmt ", kFmt)
           .chunkWithSize("data", 0xFFFFFFFF, {}).raw(list).bytes(),
       {{"ds64", 28, 12}, {"fmt ", 16, 48}, {"LIST", 2, 80}}, kNoRepair},
  };
  // clang-format on
  checkRepairs(cases);
}

// An empty "data" chunk outside the RIFF size stays empty when chunks follow it, as the walk reads chunks:
// zero padding to the end, a last chunk the end of the file cuts (or whose size counts its pad byte), zero
// slots between chunks. Bytes that are not chunks are the samples.
TEST_F(RiffChunkReaderTest, ChunksFollowAnEmptyDataChunkAsTheWalkReadsThem) {
  // The payload is 4 + 4 + 4 + 12 = 24 bytes: the text of ISFT is 11 bytes and the last zero is
  // its pad byte. A LIST at 44 therefore ends at 76, where "bext" is expected.
  const Bytes list = concat({idBytes("LIST"),
                             le32(24),
                             idBytes("INFO"),
                             idBytes("ISFT"),
                             le32(11),
                             {'w', 'r', 'i', 't', 'e', 'r', ' ', '1', '.', '0', 0, 0}});
  // 27 bytes with no pad byte behind them. Under a size field of 28 the chunk claims one byte more
  // than the file has, so it is listed with 27 and flagged as cut.
  const Bytes oddList = concat({idBytes("INFO"), idBytes("ISFT"), le32(15), filled(15, 'a')});
  // A RIFF size of 0 puts the data chunk outside the declared end, so what follows it, from offset
  // 44, decides. After 16 zero bytes a LIST still counts as a chunk and the data stays empty, but
  // 1000 zeros with nothing behind them are taken as silence and become the data. Where the bytes
  // are samples, the first eight belong to them although they sit where a header would: 8 + 100
  // gives 108.
  auto emptyDataThen = [](const Bytes& after) {
    return WavBuilder().riffSize(0).chunk("fmt ", kFmt).chunk("data", {}).raw(after).bytes();
  };
  const Bytes padded = [&] {
    Bytes file = emptyDataThen(list);
    // Growing the vector appends zeros, so everything from 76 to 511 is padding behind the LIST.
    file.resize(512);
    return file;
  }();
  // clang-format off
  const std::vector<RepairCase> cases = {
      {"a LIST", emptyDataThen(list), {{"fmt ", 16, 12}, {"LIST", 24, 44}}, kNoRepair},
      {"a LIST, then zero padding to the end", padded, {{"fmt ", 16, 12}, {"LIST", 24, 44}}, kZeroRunSkipped},
      {"a LIST, then a bext the end of the file cuts",
       emptyDataThen(concat({list, idBytes("bext"), le32(602), filled(300)})),
       {{"fmt ", 16, 12}, {"LIST", 24, 44}, {"bext", 300, 76}}, kSizeCutAtEndOfFile},
      {"a last LIST whose size counts its pad byte",
       emptyDataThen(concat({idBytes("LIST"), le32(28), oddList})),
       {{"fmt ", 16, 12}, {"LIST", 27, 44}}, kSizeCutAtEndOfFile},
      {"16 zero bytes, then a LIST",
       emptyDataThen(concat({filled(16), list})), {{"fmt ", 16, 12}, {"LIST", 24, 60}}, kZeroRunSkipped},
      {"samples", emptyDataThen(filled(1000, 0x81)), {{"fmt ", 16, 12}, {"data", 1000, 36}}, kHeaderUnfinished},
      {"silence to the end", emptyDataThen(filled(1000)), {{"fmt ", 16, 12}, {"data", 1000, 36}}, kHeaderUnfinished},
      {"samples that begin like a chunk the end of the file cuts",
       emptyDataThen(concat({{'a', '!', 'c', 'd'}, le32(5000), filled(100, 0x81)})),
       {{"fmt ", 16, 12}, {"data", 108, 36}}, kHeaderUnfinished},
  };
  // clang-format on
  checkRepairs(cases);
}

// A pad byte that is not zero is passed over when the id after it is one and the id at it is not (both peers
// read such files so); otherwise the byte starts the next id, as for a pad byte left out.
TEST_F(RiffChunkReaderTest, APadByteThatIsNotZeroIsPassedOverWhenAnIdFollowsIt) {
  // An odd payload of 27 bytes: the LIST at 36 ends at 71, where the 0xFF stands, and the data
  // header is at 72. In the other case the 'x' at 45 is a valid first letter, so the id becomes
  // "xdat". Its size field is then made of 'a', 8, 0, 0, which is 2145, and is cut to the 9 bytes
  // left, so two flags are expected.
  const Bytes odd = concat({idBytes("INFO"), idBytes("ISFT"), le32(15), filled(15, 'a')});
  // clang-format off
  const std::vector<RepairCase> cases = {
      {"0xFF after an odd LIST, then the data",
       WavBuilder().chunk("fmt ", kFmt).chunk("LIST", odd, PadByte::kNone).raw({0xFF}).chunk("data", kEightBytes).bytes(),
       {{"fmt ", 16, 12}, {"LIST", 27, 36}, {"data", 8, 72}}, varn::kPadByteNotZero},
      {"a printable byte where the pad belongs starts the next id",
       WavBuilder().chunk("fmt ", kFmt).chunk("abcd", {1}, PadByte::kNone).raw({'x'}).chunk("data", kEightBytes).bytes(),
       {{"fmt ", 16, 12}, {"abcd", 1, 36}, {"xdat", 9, 45}}, kPadByteMissing | varn::kSizeCutAtEndOfFile},
  };
  // clang-format on
  checkRepairs(cases);
}

// Memory stays bounded for a file of countless tiny chunks: past the cap the walk stops listing blocks, not
// looking. The data chunks after it are found, and the blocks passed over are counted.
TEST_F(RiffChunkReaderTest, TheChunkCapStopsListingBlocksNotLookingForTheData) {
  Bytes tiny;
  // Ten bytes in the file: the header, one payload byte and its pad byte. The offsets below count
  // in steps of 10 for that reason.
  const Bytes one = concat({idBytes("abcd"), le32(1), {7, 0}});
  for (std::size_t i = 0; i < RiffChunkReader::kMostListedChunks; ++i) tiny.insert(tiny.end(), one.begin(), one.end());
  const RiffChunkReader reader =
      scan(WavBuilder().chunk("fmt ", kFmt).chunk("data", kEightBytes).raw(tiny).chunk("data", {1, 2, 3, 4}).bytes());
  EXPECT_EQ(reader.status(), RiffChunkReader::kScanned);
  EXPECT_EQ(reader.repairs(), varn::kChunkTableFull);
  // The format and the first data chunk take two places of the cap, so of as many tiny chunks as
  // the cap allows, the last two find no room.
  EXPECT_EQ(reader.unlistedBlocks(), 2u);
  // Has to stop the test on a mismatch, because the lines below index into the table.
  ASSERT_EQ(reader.chunks().size(), RiffChunkReader::kMostListedChunks + 1);
  const std::vector<Chunk> table = tableOf(reader);
  EXPECT_EQ(table[0], (Chunk{"fmt ", 16, 12}));
  EXPECT_EQ(table[1], (Chunk{"data", 8, 36}));
  // The last tiny chunk listed. The table had room for the cap less 2 of them, so counted from 0
  // its number is the cap less 3, and the first one stands at 52.
  EXPECT_EQ(table[table.size() - 2], (Chunk{"abcd", 1, 52 + 10 * (RiffChunkReader::kMostListedChunks - 3)}));
  // Listed one past the cap, and at an offset that counts the unlisted chunks too: the walk
  // stepped over them one by one.
  EXPECT_EQ(table.back(), (Chunk{"data", 4, 52 + 10 * RiffChunkReader::kMostListedChunks}));
}

// Fillers are no blocks: a file of more JUNK chunks than the cap before its format and data opens with both.
TEST_F(RiffChunkReaderTest, FillersPastTheCapHideNeitherTheFormatNorTheData) {
  Bytes junk;
  const Bytes one = concat({idBytes("JUNK"), le32(2), {'x', 'y'}});
  // Runs to the cap inclusive, so there is one filler more than the table has room for, and the
  // table is full before the format chunk is reached.
  for (std::size_t i = 0; i <= RiffChunkReader::kMostListedChunks; ++i) junk.insert(junk.end(), one.begin(), one.end());
  const RiffChunkReader reader = scan(WavBuilder().raw(junk).chunk("fmt ", kFmt).chunk("data", kEightBytes).bytes());
  EXPECT_EQ(reader.repairs(), varn::kChunkTableFull);
  // One filler was left out of the table, yet the count stays 0: the flag tells that the table is
  // full, the count is for blocks that carry something.
  EXPECT_EQ(reader.unlistedBlocks(), 0u);
  const std::vector<Chunk> table = tableOf(reader);
  // The fillers up to the cap, then the format and the data chunk, which are both added although
  // the table is full.
  ASSERT_EQ(table.size(), RiffChunkReader::kMostListedChunks + 2);
  // The cap plus one fillers of 10 bytes begin at 12, so they end at 22 + 10 times the cap; the
  // format chunk adds 24 more before the data.
  EXPECT_EQ(table[table.size() - 2], (Chunk{"fmt ", 16, 22 + 10 * RiffChunkReader::kMostListedChunks}));
  EXPECT_EQ(table.back(), (Chunk{"data", 8, 46 + 10 * RiffChunkReader::kMostListedChunks}));
}

// A ds64 table of thousands of entries, with later entries repeating earlier ids: the first of an id wins.
TEST_F(RiffChunkReaderTest, ALargeDs64TableKeepsTheFirstOverrideOfAnId) {
  // With the ten repeats the ds64 payload is 28 + 12 * 5010 = 60148 bytes, still below the 65536
  // beyond which a ds64 is walked like any chunk. A much larger count would test something else.
  constexpr std::size_t kEntries = 5000;
  // Writes the number in base 26 behind a 'k', lowest digit first, so ids are distinct up to 26 *
  // 26 * 26 = 17576 entries. For 4999 the digits are 7, 10 and 7, which gives "kHKH". The 'k'
  // keeps them apart from "data" and "zzzz".
  auto idOf = [](std::size_t i) {
    return std::string{'k', static_cast<char>('A' + i % 26), static_cast<char>('A' + i / 26 % 26),
                       static_cast<char>('A' + i / 676 % 26)};
  };
  // Sizes from 1 to 5, odd and even, so the chunks below are found in place only if pad bytes are
  // stepped over by the overridden size.
  auto sizeOf = [](std::size_t i) { return static_cast<std::uint64_t>(i % 5 + 1); };
  std::vector<std::pair<std::string, std::uint64_t>> table;
  for (std::size_t i = 0; i < kEntries; ++i) table.emplace_back(idOf(i), sizeOf(i));
  // Repeats the first ten ids with a size that sizeOf cannot give. The chunks for 0 and 7 below
  // would come out wrong if the later entry won.
  for (std::size_t i = 0; i < 10; ++i) table.emplace_back(idOf(i), 99);
  WavBuilder file("RF64");
  // Has to be the first chunk, as a later ds64 is ignored.
  file.chunk("ds64", ds64Payload(0, 4, 0, table));
  std::vector<Chunk> expected = {{"ds64", 28 + 12 * (kEntries + 10), 12}};
  // The last entry, two that are repeated and one from the middle, out of order, so finding an
  // override cannot depend on chunks following the order of the table.
  for (std::size_t i : {std::size_t{4999}, std::size_t{0}, std::size_t{7}, std::size_t{2500}}) {
    // The builder's size before the chunk is added is the offset of its header, so the expectation
    // has to be pushed first.
    expected.push_back({idOf(i), sizeOf(i), file.size()});
    file.chunkWithSize(idOf(i), 0xFFFFFFFF, filled(sizeOf(i), 3));
  }
  // No entry names this id, so the chunk keeps the size in its own field even in a file with
  // thousands of overrides.
  expected.push_back({"zzzz", 3, file.size()});
  file.chunk("zzzz", {1, 2, 3});
  expected.push_back({"data", 4, file.size()});
  file.chunkWithSize("data", 0xFFFFFFFF, {1, 2, 3, 4});
  const RiffChunkReader reader = scan(file.bytes());
  ASSERT_EQ(reader.status(), RiffChunkReader::kScanned);
  // The data size from the fixed part, the 5000 entries and the ten repeats: shadowed entries are
  // kept in the list and lose only when a size is looked up.
  EXPECT_EQ(reader.sizeOverrides().size(), 1 + kEntries + 10);
  EXPECT_EQ(tableOf(reader), expected);
}

}  // namespace
