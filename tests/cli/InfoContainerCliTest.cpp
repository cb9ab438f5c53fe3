// What info adds to the plug-in's report: the duration in seconds, the container (RIFF, RF64, or RIFF with
// several data chunks) and each preserved chunk's id, in the text and the JSON; blocks --json, and a preserved
// chunk's payload alone with --extract --payload.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ExportFiles.h"
#include "TestFiles.h"
#include "WavBuilder.h"
#include "host/VarnValues.h"

namespace varntest {

namespace {

const std::string kXmlText = "<BWFXML><x/></BWFXML>";  // odd length: the chunk has a pad byte
const Bytes kXml(kXmlText.begin(), kXmlText.end());

// Mono 16-bit at 8000 Hz.
Bytes fmt16() { return fmtPayload(1, 1, 8000, 2, 16); }

struct ContainerCase {
  const char* name;
  Bytes file;
  std::string container;
  std::uint64_t dataChunks;
  std::int64_t frames;
};

std::vector<ContainerCase> containerCases() {
  const Bytes samples = filled(4000);  // 2000 frames
  const Bytes half = filled(2000);
  return {
      {"riff", WavBuilder().chunk("fmt ", fmt16()).chunk("iXML", kXml).chunk("data", samples).bytes(), "riff", 1, 2000},
      {"rf64",
       WavBuilder("RF64")
           .chunk("ds64", ds64Payload(4 + 36 + 24 + 4008, 4000, 2000))
           .chunk("fmt ", fmt16())
           .chunkWithSize("data", 0xFFFFFFFF, samples)
           .chunk("iXML", kXml)
           .bytes(),
       "rf64", 1, 2000},
      {"riff with two data chunks",
       WavBuilder().chunk("fmt ", fmt16()).chunk("data", half).chunk("iXML", kXml).chunk("data", half).bytes(), "riff",
       2, 2000},
  };
}

TEST(InfoContainer, TheJsonNamesTheContainerTheDataChunksTheSecondsAndEachChunkId) {
  ScratchDir scratch;
  for (const ContainerCase& c : containerCases()) {
    SCOPED_TRACE(c.name);
    writeFile(scratch.path("f.wav"), c.file);
    const nlohmann::json info = fileInfo(scratch.path("f.wav"));
    EXPECT_EQ(info["container"], c.container);
    EXPECT_EQ(info["dataChunks"], c.dataChunks);
    EXPECT_EQ(info["frames"], c.frames);
    EXPECT_DOUBLE_EQ(info["seconds"].get<double>(), 0.25);
    ASSERT_EQ(info["blocks"].size(), 1u);
    EXPECT_EQ(info["blocks"][0]["id"], "iXML");
    EXPECT_EQ(info["blocks"][0]["kind"], "chunk");
  }
}

TEST(InfoContainer, TheTextShowsTheSameFacts) {
  ScratchDir scratch;
  // clang-format off
  const std::vector<std::string> lines[] = {
      {"  seconds:      0.25\n", "  container:    riff, 1 data chunk\n", "    0: chunk 'iXML', 29 bytes"},
      {"  seconds:      0.25\n", "  container:    rf64, 1 data chunk\n", "    0: chunk 'iXML', 29 bytes"},
      {"  seconds:      0.25\n", "  container:    riff, 2 data chunks\n", "    0: chunk 'iXML', 29 bytes"},
  };
  // clang-format on
  const std::vector<ContainerCase> cases = containerCases();
  for (std::size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].name);
    writeFile(scratch.path("f.wav"), cases[i].file);
    const CommandResult run = varnhost("info " + q(scratch.path("f.wav")));
    ASSERT_EQ(run.status, 0) << run.err;
    for (const std::string& line : lines[i]) EXPECT_NE(run.out.find(line), std::string::npos) << line << run.out;
  }
}

// The host's own look at the container ends on any bytes: a "ds64" size that would wrap the walk's position
// around to the same header once made info loop for ever. Run under a time limit, so that a hang fails.
TEST(InfoContainer, SizesThatWouldWrapTheWalkEndIt) {
  ScratchDir scratch;
  const Bytes hang = WavBuilder("RF64")
                         .riffSize(0xFFFFFFFF)
                         .chunk("ds64", concat({le64(0), le64(~std::uint64_t{7})}))
                         .chunk("fmt ", fmt16())
                         .chunk("data", {1, 2})
                         .chunkWithSize("data", 0xFFFFFFFF, {3, 4})
                         .bytes();
  writeFile(scratch.path("hang.wav"), hang);
  const CommandResult run =
      runCommand("timeout 20 " + varnhostCommand() + " info --json " + q(scratch.path("hang.wav")));
  ASSERT_EQ(run.status, 0) << "124 is the time limit: " << run.err;
  const nlohmann::json info = nlohmann::json::parse(run.out);
  EXPECT_EQ(info["container"], "rf64");
  EXPECT_EQ(info["dataChunks"], 2);
  EXPECT_EQ(info["frames"], 2);
}

// The probe counts the data chunks the reader lists: none in a file without one, and an odd data chunk
// without its pad byte before a second one is still two.
TEST(InfoContainer, CountsTheDataChunksTheReaderLists) {
  ScratchDir scratch;
  const std::vector<std::pair<Bytes, std::uint64_t>> cases = {
      {WavBuilder().chunk("fmt ", fmt16()).bytes(), 0},
      {WavBuilder().chunk("fmt ", fmt16()).chunk("data", {}).chunk("iXML", kXml).bytes(), 0},
      {WavBuilder().chunk("fmt ", fmt16()).chunk("data", {1}).chunk("iXML", kXml).bytes(), 1},
      {WavBuilder().chunk("fmt ", fmt16()).chunk("data", {1, 2, 3}, PadByte::kNone).chunk("data", {4, 5}).bytes(), 2},
  };
  for (const auto& [file, dataChunks] : cases) {
    writeFile(scratch.path("f.wav"), file);
    EXPECT_EQ(fileInfo(scratch.path("f.wav"))["dataChunks"], dataChunks);
  }
  writeFile(scratch.path("f.wav"), cases[0].first);
  EXPECT_NE(varnhost("info " + q(scratch.path("f.wav"))).out.find("  container:    riff, 0 data chunks\n"),
            std::string::npos);
}

// What the reader mended shows in words (the plug-in's messages of the open) and in the JSON as repairs; a file
// as written shows none.
TEST(InfoContainer, ShowsTheRepairsTheReaderApplied) {
  ScratchDir scratch;
  const std::string unfinished =
      "Looks like a WAV file which was not closed properly: its header does not give the length of the samples. "
      "They were read to the end of the file.";
  const std::string zeros = "Zero bytes where a chunk belongs were passed over.";
  writeFile(scratch.path("riff36.wav"),
            WavBuilder().riffSize(36).chunk("fmt ", fmt16()).chunkWithSize("data", 0, filled(2000, 0x81)).bytes());
  const nlohmann::json info = fileInfo(scratch.path("riff36.wav"));
  EXPECT_EQ(info["repairs"], nlohmann::json::array({unfinished}));
  EXPECT_EQ(info["frames"], 1000);
  const CommandResult text = varnhost("info " + q(scratch.path("riff36.wav")));
  EXPECT_NE(text.out.find("  repairs:      " + unfinished + "\n"), std::string::npos) << text.out;

  writeFile(scratch.path("zeros.wav"), WavBuilder()
                                           .chunk("fmt ", fmt16())
                                           .raw(filled(16))
                                           .chunk("abcd", {1}, PadByte::kNone)
                                           .raw({0xFF})
                                           .chunk("data", filled(8))
                                           .bytes());
  EXPECT_EQ(fileInfo(scratch.path("zeros.wav"))["repairs"],
            nlohmann::json::array({zeros, "A pad byte that is not zero was passed over."}));
  const CommandResult two = varnhost("info " + q(scratch.path("zeros.wav")));
  EXPECT_NE(two.out.find("  repairs:      " + zeros + "\n                A pad byte"), std::string::npos) << two.out;

  writeFile(scratch.path("plain.wav"), containerCases()[0].file);
  EXPECT_EQ(fileInfo(scratch.path("plain.wav"))["repairs"], nlohmann::json::array());
  EXPECT_NE(varnhost("info " + q(scratch.path("plain.wav"))).out.find("  repairs:      none\n"), std::string::npos);
}

TEST(Blocks, JsonListsTheBlocksWithTheirIds) {
  ScratchDir scratch;
  writeFile(scratch.path("f.wav"), containerCases()[0].file);
  const CommandResult run = varnhost("blocks --json " + q(scratch.path("f.wav")));
  ASSERT_EQ(run.status, 0) << run.err;
  const nlohmann::json blocks = nlohmann::json::parse(run.out);
  ASSERT_TRUE(blocks.is_array());
  ASSERT_EQ(blocks.size(), 1u);
  EXPECT_EQ(blocks[0]["index"], 0);
  EXPECT_EQ(blocks[0]["id"], "iXML");
  EXPECT_EQ(blocks[0]["size"], kXml.size() + 8);
  EXPECT_EQ(blocks[0]["type"], varnapi::kPreservedChunkBlockType);
  // The same objects as info lists.
  EXPECT_EQ(blocks, fileInfo(scratch.path("f.wav"))["blocks"]);
}

TEST(Blocks, ExtractWithPayloadWritesThePreservedChunksPayloadAlone) {
  ScratchDir scratch;
  writeFile(scratch.path("f.wav"), containerCases()[0].file);
  ASSERT_EQ(varnhost("blocks " + q(scratch.path("f.wav")) + " --extract 0 " + q(scratch.path("whole"))).status, 0);
  const CommandResult payload =
      varnhost("blocks " + q(scratch.path("f.wav")) + " --extract 0 " + q(scratch.path("payload")) + " --payload");
  ASSERT_EQ(payload.status, 0) << payload.err;
  EXPECT_EQ(readFile(scratch.path("payload")), kXml);
  EXPECT_EQ(readFile(scratch.path("whole")),
            concat({idBytes("iXML"), le32(static_cast<std::uint32_t>(kXml.size())), kXml}));
  EXPECT_EQ(varnhost("blocks " + q(scratch.path("f.wav")) + " --payload").status, 2) << "--payload needs --extract";
}

}  // namespace
}  // namespace varntest
