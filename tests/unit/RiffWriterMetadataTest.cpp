// The host's metadata blocks as the two passes write them: which blocks each pass takes, the chunk each
// becomes, the 1 MiB pieces they are copied in, and what a block the host describes badly does to the pass.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "RiffWriterFixture.h"
#include "TestFiles.h"
#include "host/HostObjects.h"
#include "plugin/HostMetadataBlocks.h"

namespace varntest {
namespace {

using varnhost::HostMetadataBlock;

constexpr const char* kXmp = varn::kXmpBlockType;
constexpr const char* kPreservedLowerCase = "d3f80001-8dfa-4e93-b85c-b94a96522e45";  // letter case does not matter
constexpr std::int64_t kMiB = 1048576;

// The default placement of 0.1 is below 0.5, so the block belongs to the start pass unless a test
// moves it.
HostMetadataBlock xmpBlock(const Bytes& packet, double placement = 0.1) { return {kXmp, packet, placement}; }

// A preserved chunk as the host keeps it: whole, with a size field the writer does not trust.
HostMetadataBlock preservedBlock(const std::string& id, const Bytes& payload, double placement = 0.9) {
  // The size field 0xDEADBEEF matches none of the payloads, so a writer that copied it instead of
  // counting the bytes would fail the comparison.
  return {varn::kPreservedChunkBlockType, concat({idBytes(id), le32(0xDEADBEEF), payload}), placement};
}

// Changes only the size the host claims, not the bytes it holds. A block of 4 bytes that claims 10
// therefore fails when it is read, not when it is described. The block is taken by value, so the
// caller's copy keeps its size.
HostMetadataBlock withSize(HostMetadataBlock block, std::int64_t size) {
  block.reportedSize = size;
  return block;
}

// A host that describes its blocks with whatever size a test asks for, negative ones too.
class HostileSizes : public varnhost::HostFormat {
 public:
  using HostFormat::HostFormat;
  bool getMetadataBlockInfo(std::int32_t index, char* type, std::int64_t* size, double* placement) override {
    // The base class fills in type and placement as usual, so the size is the one thing that is
    // wrong about the block.
    const bool described = HostFormat::getMetadataBlockInfo(index, type, size, placement);
    // Blocks past the end of sizes keep their real size. A negative index turns into a huge
    // unsigned number and so also falls outside the list.
    if (described && static_cast<std::size_t>(index) < sizes.size()) *size = sizes[static_cast<std::size_t>(index)];
    return described;
  }
  std::vector<std::int64_t> sizes;
};

// Success and bytes are kept apart because a failed pass can still have written chunks, as when a
// later block is good.
struct PassResult {
  bool result;
  Bytes chunks;  // the file's bytes after the format chunk
};

// Runs one pass over a new file without samples and returns what it wrote (after the empty data chunk that
// ending the sample data leaves).
PassResult runPass(varnhost::HostFormat& format, bool atEnd) {
  ScratchDir dir;
  const auto path = dir.path("meta.wav");
  auto file = createFile(path);
  // A plain return, since the ASSERT macros work only in functions returning void; createFile has
  // already recorded the failure.
  if (file == nullptr) return {false, {}};
  if (atEnd) {
    // Chunks are refused while sample data is open, and ending it without samples leaves an 8-byte
    // empty data chunk that the header below accounts for.
    EXPECT_TRUE(file->endDataChunk());
  }
  const varn::WaveResult<> pass = varn::writeHostMetadataBlocks(*file, format, atEnd);
  // A pass that fails says so with the writer's own code, as every write does.
  if (!pass) {
    EXPECT_EQ(pass.error().code, varn::kWaveWriteFailed);
  }
  // Completed even after a failed pass: the file must stay well formed, and its sizes are not
  // final until now.
  EXPECT_TRUE(file->completeFile());
  const Bytes bytes = readFile(path);
  // Rebuilt only for its length, the number of bytes to cut: 12 + 26 = 38 for a start pass, 46
  // with the empty data chunk.
  WavBuilder before;
  before.chunk("fmt ", stereo16Format());
  if (atEnd) before.chunk("data", {});
  const Bytes header = before.bytes();
  // The RIFF size leaves out its own 8-byte header. A start pass that writes a one-byte _PMX chunk
  // makes a file of 38 + 8 + 1 + 1 = 48 bytes, so the field holds 40.
  EXPECT_EQ(Bytes(bytes.begin() + 4, bytes.begin() + 8), le32(static_cast<std::uint32_t>(bytes.size() - 8)));
  return {pass.ok(), Bytes(bytes.begin() + static_cast<std::ptrdiff_t>(header.size()), bytes.end())};
}

Bytes chunks(const WavBuilder& builder) {
  // Drops the 12 bytes of RIFF id, size and form type, leaving bare chunks with their pads, the
  // same cut runPass makes.
  const Bytes bytes = builder.bytes();
  return Bytes(bytes.begin() + 12, bytes.end());
}

struct PassCase {
  const char* name;
  std::vector<HostMetadataBlock> blocks;
  bool atEnd;
  // False as soon as one block fails, even if others were written; a block that is skipped leaves
  // it true.
  bool result;
  Bytes written;
};

// The failure rows differ in what happens next. A block rejected before its chunk is begun, such
// as a 2^32-byte XMP block or an unreadable header, lets the following block through. A read that
// fails inside an open chunk ends the pass and leaves that chunk with size 0.
TEST(RiffWriterMetadata, EachPassWritesItsBlocksAsChunks) {
  const Bytes packet = textBytes("<x:xmpmeta>packet</x:xmpmeta>");
  HostMetadataBlock undescribed = xmpBlock(packet);
  // The host's refusal to describe a block is no failure: the row using it expects success and the
  // next block written.
  undescribed.describe = false;
  // clang-format off
  const std::vector<PassCase> cases = {
      {"an XMP block before the data becomes _PMX", {xmpBlock(packet, 0.2)}, false, true,
       chunks(WavBuilder().chunk("_PMX", packet))},
      {"the end pass leaves a block placed before the data", {xmpBlock(packet, 0.2)}, true, true, {}},
      {"placement 0.5 belongs to the end", {xmpBlock(packet, 0.5)}, true, true,
       chunks(WavBuilder().chunk("_PMX", packet))},
      {"the start pass leaves a block placed at 0.5", {xmpBlock(packet, 0.5)}, false, true, {}},
      {"a preserved chunk keeps its id and gets a fresh size and pad", {preservedBlock("LIST", textBytes("abc"))},
       true, true, chunks(WavBuilder().chunk("LIST", textBytes("abc")))},
      {"the preserved type matches in any letter case",
       {{kPreservedLowerCase, concat({idBytes("iXML"), le32(2), textBytes("<a")}), 0.7}}, true, true,
       chunks(WavBuilder().chunk("iXML", textBytes("<a")))},
      {"a preserved block without an id is copied whole and padded",
       {{varn::kPreservedChunkBlockType, concat({le32(0), le32(1), {0x55}}), 0.9}}, true, true,
       concat({le32(0), le32(1), {0x55, 0x00}})},
      {"an empty XMP packet still gets its chunk", {xmpBlock({})}, false, true, chunks(WavBuilder().chunk("_PMX", {}))},
      {"a block of another type is never written", {{"6A7F1F4C-0000-4000-8000-000000000001", packet, 0.1}}, false,
       true, {}},
      {"a type text that is no GUID is never written", {{"XMP", packet, 0.1}}, false, true, {}},
      {"a preserved block of only a header is skipped", {preservedBlock("LIST", {})}, true, true, {}},
      {"a block the host does not describe is skipped", {undescribed, xmpBlock(textBytes("x"))}, false, true,
       chunks(WavBuilder().chunk("_PMX", textBytes("x")))},
      {"blocks keep the host's order within a pass",
       {preservedBlock("bext", textBytes("b")), xmpBlock(packet, 0.0), preservedBlock("LIST", textBytes("l"), 0.49)},
       false, true, chunks(WavBuilder().chunk("_PMX", packet).chunk("LIST", textBytes("l")))},
      {"a preserved id of the file's own structure is refused",
       {preservedBlock("data", textBytes("dd")), preservedBlock("fmt ", textBytes("ff")),
        preservedBlock("ds64", textBytes("64"))},
       true, false, {}},
      {"a header the host cannot serve fails the pass but not the next block",
       {{varn::kPreservedChunkBlockType, idBytes("LIST"), 0.9, 20}, preservedBlock("bext", textBytes("ok"))}, true,
       false,
       chunks(WavBuilder().chunk("bext", textBytes("ok")))},
      {"a failed piece closes its chunk and stops the pass",
       {withSize(xmpBlock(textBytes("abcd")), 10), xmpBlock(textBytes("never"))}, false, false,
       chunks(WavBuilder().chunk("_PMX", {}))},
      {"an XMP block beyond a chunk's 32-bit size is refused unread",
       {withSize(xmpBlock(textBytes("abcd")), std::int64_t{1} << 32), xmpBlock(textBytes("next"))}, false, false,
       chunks(WavBuilder().chunk("_PMX", textBytes("next")))},
      {"an XMP block of the largest chunk size is tried",
       {withSize(xmpBlock(textBytes("abcd")), 0xFFFFFFFF)}, false, false, chunks(WavBuilder().chunk("_PMX", {}))},
  };
  // clang-format on
  for (const PassCase& c : cases) {
    SCOPED_TRACE(c.name);
    varnhost::HostFormat format;
    format.blocks = c.blocks;
    const PassResult pass = runPass(format, c.atEnd);
    EXPECT_EQ(pass.result, c.result);
    // Compared for failing rows too, so that stray bytes from a rejected block show up.
    EXPECT_EQ(pass.chunks, c.written);
  }
}

// A negative size means different things by type: for XMP it fails the pass, while a preserved
// block counts as shorter than its 8-byte header and is skipped with success.
TEST(RiffWriterMetadata, NegativeOrOverflowingSizesFromTheHost) {
  struct Case {
    const char* name;
    HostMetadataBlock block;
    std::int64_t size;
    bool result;
  };
  // clang-format off
  const std::vector<Case> cases = {
      {"negative XMP size fails the pass", xmpBlock(textBytes("abc")), -5, false},
      {"most negative XMP size fails the pass", xmpBlock(textBytes("abc")), std::numeric_limits<std::int64_t>::min(),
       false},
      {"largest XMP size fails the pass", xmpBlock(textBytes("abc")), std::numeric_limits<std::int64_t>::max(), false},
      {"negative preserved size is a block too small to write", preservedBlock("LIST", textBytes("abc")), -1, true},
      {"largest preserved size fails the pass", preservedBlock("LIST", textBytes("abc")),
       std::numeric_limits<std::int64_t>::max(), false},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    varnhost::CallLog log;
    HostileSizes format(&log);
    format.blocks = {c.block};
    format.sizes = {c.size};
    // Picks the pass that would take the block, since the other would leave it alone and the test
    // would prove nothing: XMP at 0.1 runs at the start, preserved at 0.9 at the end.
    const PassResult pass = runPass(format, c.block.placement >= 0.5);
    EXPECT_EQ(pass.result, c.result);
    EXPECT_TRUE(pass.chunks.empty());
    // Nothing is asked of a block that cannot become a chunk beyond its first 8 bytes.
    for (const std::string& call : log.calls) {
      // rfind with position 0 can match only at the start of the text, which makes it a prefix
      // test.
      if (call.rfind("format.getMetadataBlockBytes", 0) == 0) {
        EXPECT_EQ(call, "format.getMetadataBlockBytes(0, 0, 8)");
      }
    }
  }
}

std::vector<std::string> byteReads(const varnhost::CallLog& log) {
  std::vector<std::string> reads;
  for (const std::string& call : log.calls) {
    // Keeps the order of the calls, so the comparison also fixes the sequence of offsets.
    if (call.rfind("format.getMetadataBlockBytes", 0) == 0) reads.push_back(call);
  }
  return reads;
}

TEST(RiffWriterMetadata, LargeBlocksAreCopiedInPiecesOf1MiB) {
  Bytes packet(static_cast<std::size_t>(3 * kMiB));
  // The i / 65536 term keeps the pieces distinct: i * 7 alone repeats every 256 bytes, but with it
  // the three pieces begin with 0, 16 and 32, so a swapped or repeated piece is noticed.
  for (std::size_t i = 0; i < packet.size(); ++i) packet[i] = static_cast<std::uint8_t>(i * 7 + i / 65536);
  Bytes payload(static_cast<std::size_t>(kMiB + 1), 0x3C);
  // One byte beyond a full piece, with its own value, so losing it or reusing an old buffer byte
  // would show.
  payload.back() = 0xC3;

  varnhost::CallLog log;
  varnhost::HostFormat format(&log);
  format.blocks = {xmpBlock(packet, 0.9), preservedBlock("LIST", payload, 0.9)};
  const PassResult pass = runPass(format, true);
  EXPECT_TRUE(pass.result);
  EXPECT_EQ(pass.chunks, chunks(WavBuilder().chunk("_PMX", packet).chunk("LIST", payload)));
  // The arguments are block, offset and count. Exactly 3 MiB takes three reads and no empty
  // fourth. The preserved block has its 8-byte header read first, so its payload runs from offset
  // 8 and the last byte lies at 8 + 1048576 = 1048584.
  EXPECT_EQ(byteReads(log), (std::vector<std::string>{
                                "format.getMetadataBlockBytes(0, 0, 1048576)",
                                "format.getMetadataBlockBytes(0, 1048576, 1048576)",
                                "format.getMetadataBlockBytes(0, 2097152, 1048576)",
                                "format.getMetadataBlockBytes(1, 0, 8)",
                                "format.getMetadataBlockBytes(1, 8, 1048576)",
                                "format.getMetadataBlockBytes(1, 1048584, 1)",
                            }));
}

TEST(RiffWriterMetadata, NoBlocksOrANegativeCountWriteNothing) {
  for (const std::int32_t count : {0, -1}) {
    SCOPED_TRACE(count);
    struct CountingHost : varnhost::HostFormat {
      std::int32_t count = 0;
      // Overrides the count alone, because a list of blocks cannot have a negative length.
      std::int32_t getMetadataBlockCount() override { return count; }
    } format;
    format.count = count;
    const PassResult pass = runPass(format, false);
    // Having nothing to write is a success, and a count of -1 is treated like 0.
    EXPECT_TRUE(pass.result);
    EXPECT_TRUE(pass.chunks.empty());
  }
}

}  // namespace
}  // namespace varntest
