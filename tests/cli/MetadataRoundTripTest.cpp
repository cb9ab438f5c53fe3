// Metadata through `varnhost convert`: every chunk the plug-in keeps (an XMP packet as "_PMX", preserved
// chunks such as "bext", "iXML" and "LIST") reaches the new file on the same side of the sample data, in the
// same order, with the same payload byte for byte — whether the samples are copied or converted.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ExportFiles.h"
#include "TestFiles.h"
#include "WavBuilder.h"

namespace varntest {

namespace {

struct MetadataChunk {
  std::string id;
  Bytes payload;
};

Bytes textBytes(const std::string& text) { return Bytes(text.begin(), text.end()); }

// Bytes whose every position differs from its neighbours, so that a piece copied to the wrong offset shows.
Bytes patterned(std::size_t count, unsigned seed) {
  Bytes bytes(count);
  for (std::size_t i = 0; i < count; ++i) bytes[i] = static_cast<std::uint8_t>((i * 131 + seed + i / 251) & 0xFF);
  return bytes;
}

const Bytes kXmp = textBytes(
    "<?xpacket begin='' id='W5M0MpCehiHzreSzNTczkc9d'?><x:xmpmeta xmlns:x='varn:ns:meta/'>"
    "<rdf:RDF/></x:xmpmeta><?xpacket end='w'?>");
const Bytes kBext = patterned(603, 1);  // odd: a pad byte follows it
const Bytes kIxml = textBytes("<?xml version=\"1.0\"?><BWFXML><PROJECT>varn</PROJECT></BWFXML>");
const Bytes kList = concat({idBytes("INFO"), idBytes("INAM"), le32(5), textBytes("tone"), Bytes{0}});

struct MetadataCase {
  const char* name;
  std::vector<MetadataChunk> before;  // between "fmt " and "data"
  std::vector<MetadataChunk> after;
};

void PrintTo(const MetadataCase& c, std::ostream* out) { *out << c.name; }

// clang-format off
const MetadataCase kCases[] = {
    {"XmpBeforeChunksAfter", {{"_PMX", kXmp}}, {{"bext", kBext}, {"iXML", kIxml}, {"LIST", kList}}},
    // A broadcast file keeps "bext" up front; an XMP packet of 3 MiB and a byte crosses the host's 1 MiB pieces.
    {"BroadcastLayoutLargeXmp", {{"bext", kBext}, {"_PMX", patterned((3 << 20) + 1, 7)}}, {{"LIST", kList}}},
    {"OnlyAfter", {}, {{"iXML", kIxml}, {"abcd", patterned(1, 3)}}},
};
// clang-format on

std::filesystem::path writeSource(const MetadataCase& c, const ScratchDir& scratch) {
  WavBuilder builder;
  builder.chunk("fmt ", fmtPayload(1, 2, 48000, 4, 16));
  for (const MetadataChunk& chunk : c.before) builder.chunk(chunk.id, chunk.payload);
  builder.chunk("data", patterned(4 * 1000, 5));
  for (const MetadataChunk& chunk : c.after) builder.chunk(chunk.id, chunk.payload);
  const auto path = scratch.path("source.wav");
  builder.write(path);
  return path;
}

std::vector<std::string> expectedIds(const MetadataCase& c, bool withMetadata) {
  std::vector<std::string> ids{"fmt "};
  if (withMetadata) {
    for (const MetadataChunk& chunk : c.before) ids.push_back(chunk.id);
  }
  ids.push_back("data");
  if (withMetadata) {
    for (const MetadataChunk& chunk : c.after) ids.push_back(chunk.id);
  }
  return ids;
}

class MetadataRoundTrip : public testing::TestWithParam<MetadataCase> {};

TEST_P(MetadataRoundTrip, ConvertKeepsEveryChunkInItsPlace) {
  const MetadataCase& c = GetParam();
  ScratchDir scratch;
  const auto source = writeSource(c, scratch);
  // The same sample type copies the stored bytes; another goes through 32-bit float.
  for (const char* options : {"", "--sample-type f32", "--sample-type s24"}) {
    SCOPED_TRACE(options);
    const auto out = scratch.path("out.wav");
    const CommandResult run = varnhost("convert " + q(source) + " " + q(out) + " " + options);
    ASSERT_EQ(run.status, 0) << run.err;
    ASSERT_TRUE(run.err.empty()) << run.err;
    const RiffLayout layout = readRiffLayout(out);
    ASSERT_EQ(layout.ids(), expectedIds(c, true));
    EXPECT_EQ(layout.riffSizeField, std::filesystem::file_size(out) - 8);

    std::vector<MetadataChunk> expected = c.before;
    expected.insert(expected.end(), c.after.begin(), c.after.end());
    std::size_t next = 0;
    for (const RiffChunk& chunk : layout.chunks) {
      if (chunk.id == "fmt " || chunk.id == "data") continue;
      const MetadataChunk& want = expected.at(next++);
      EXPECT_TRUE(chunkPayload(out, chunk) == want.payload) << chunk.id << " differs";
      // An odd payload is followed by a zero pad byte.
      if (chunk.size % 2 == 1) {
        EXPECT_EQ(readRange(out, chunk.headerOffset + 8 + chunk.size, 1)[0], 0) << chunk.id;
      }
    }
  }
}

TEST_P(MetadataRoundTrip, NoMetadataLeavesTheChunksBehind) {
  const MetadataCase& c = GetParam();
  ScratchDir scratch;
  const auto source = writeSource(c, scratch);
  const auto out = scratch.path("out.wav");
  const CommandResult run = varnhost("convert " + q(source) + " " + q(out) + " --no-metadata");
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(readRiffLayout(out).ids(), expectedIds(c, false));
}

INSTANTIATE_TEST_SUITE_P(Layouts, MetadataRoundTrip, testing::ValuesIn(kCases),
                         [](const auto& param) { return std::string(param.param.name); });

// The blocks the plug-in lists for the converted file are those of the source: same kinds, sizes, sides.
TEST(MetadataRoundTripBlocks, ListedBlocksMatchTheSource) {
  ScratchDir scratch;
  const auto source = writeSource(kCases[0], scratch);
  const auto out = scratch.path("out.wav");
  ASSERT_EQ(varnhost("convert " + q(source) + " " + q(out)).status, 0);
  const nlohmann::json before = fileInfo(source)["blocks"];
  const nlohmann::json after = fileInfo(out)["blocks"];
  ASSERT_EQ(after.size(), before.size());
  for (std::size_t i = 0; i < before.size(); ++i) {
    EXPECT_EQ(after[i]["type"], before[i]["type"]);
    EXPECT_EQ(after[i]["size"], before[i]["size"]);
    EXPECT_EQ(after[i]["placement"].get<double>() < 0.5, before[i]["placement"].get<double>() < 0.5);
  }
}

}  // namespace
}  // namespace varntest
