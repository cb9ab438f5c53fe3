// "-" for standard input and output: each pipe gives the same bytes as the same command on named files, the
// summary line leaves standard output to the file, no temporary file stays behind, a failed export sends
// nothing down the pipe; an unknown command is named with the list of commands.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ExportFiles.h"
#include "TestFiles.h"
#include "WavBuilder.h"

namespace varntest {

namespace {

// Runs a pipeline in bash with pipefail, so that a failing varnhost anywhere in it shows in the status; TMPDIR
// points into the test's folder, so that leftovers can be counted.
CommandResult pipeline(const ScratchDir& scratch, const std::string& text) {
  return runCommand("cd " + q(scratch.dir()) + " && TMPDIR=" + q(scratch.path("tmp")) + " V=" + varnhostVariable() +
                    " bash -o pipefail -c " + shellQuote(text));
}

class StandardStreams : public testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directories(scratch.path("tmp"));
    // A 24-bit stereo file with a preserved chunk before the samples.
    Bytes samples;
    for (int i = 0; i < 600; ++i) samples.push_back(static_cast<std::uint8_t>(i * 7));
    writeFile(scratch.path("in.wav"), WavBuilder()
                                          .chunk("fmt ", fmtPayload(1, 2, 48000, 6, 24))
                                          .chunk("iXML", idBytes("<x/>"))
                                          .chunk("data", samples)
                                          .bytes());
    writeFloats(scratch.path("in.f32"), {0.5f, -0.5f, 0.25f, -0.25f, 1.0f, -1.0f});
  }
  void TearDown() override {
    EXPECT_TRUE(std::filesystem::is_empty(scratch.path("tmp"))) << "a temporary file was left behind";
  }

  ScratchDir scratch;
};

struct PipeCase {
  const char* name;
  const char* piped;  // writes the file "piped"
  const char* named;  // writes the file "named" the same way without pipes
};

TEST_F(StandardStreams, PipesGiveTheBytesOfNamedFiles) {
  // clang-format off
  const PipeCase cases[] = {
      {"info -", "cat in.wav | $V info --json - | sed 's/\"file\":\"-\"/\"file\":\"in.wav\"/' > piped",
       "$V info --json in.wav > named"},
      {"info /dev/stdin", "cat in.wav | $V info /dev/stdin | sed 1d > piped", "$V info in.wav | sed 1d > named"},
      {"blocks -", "cat in.wav | $V blocks - > piped", "$V blocks in.wav > named"},
      {"blocks --extract to -", "$V blocks in.wav --extract 0 - > piped", "$V blocks in.wav --extract 0 named"},
      {"decode FILE -", "$V decode in.wav - > piped", "$V decode in.wav named"},
      {"decode - -", "cat in.wav | $V decode - - > piped", "$V decode in.wav named"},
      {"encode - -", "cat in.f32 | $V encode - - --rate 8000 --channels 2 --sample-type s16 > piped",
       "$V encode in.f32 named --rate 8000 --channels 2 --sample-type s16"},
      {"convert - -", "cat in.wav | $V convert - - --sample-type f32 > piped",
       "$V convert in.wav named --sample-type f32"},
      {"tone -", "$V tone - --seconds 0.05 --rate 8000 > piped", "$V tone named --seconds 0.05 --rate 8000"},
      {"tone into a pipe", "$V tone /dev/stdout --seconds 0.05 --rate 8000 | cat > piped",
       "$V tone named --seconds 0.05 --rate 8000"},
  };
  // clang-format on
  for (const PipeCase& c : cases) {
    SCOPED_TRACE(c.name);
    const CommandResult piped = pipeline(scratch, c.piped);
    ASSERT_EQ(piped.status, 0) << piped.err;
    const CommandResult named = pipeline(scratch, c.named);
    ASSERT_EQ(named.status, 0) << named.err;
    const Bytes pipedBytes = readFile(scratch.path("piped"));
    EXPECT_FALSE(pipedBytes.empty());
    EXPECT_EQ(pipedBytes, readFile(scratch.path("named")));
  }
}

TEST_F(StandardStreams, TheSummaryGoesToStandardErrorWhenTheFileGoesToStandardOutput) {
  const CommandResult run = pipeline(scratch, "$V tone - --seconds 0.01 --rate 8000 > piped");
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "standard output: Waveform Audio 16-bit Integer, 2 channels, 8000 Hz, 80 frames\n");
  EXPECT_EQ(readRiffLayout(scratch.path("piped")).ids(), (std::vector<std::string>{"fmt ", "data"}));
}

TEST_F(StandardStreams, AFailedExportSendsNothingDownThePipe) {
  const CommandResult run = pipeline(scratch, "$V tone - --sample-type 24 | wc -c");
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, "0\n");
}

// A reader that takes the start of the output and closes the pipe (head, a prober): varnhost does not die of
// SIGPIPE unheard, it says how much reached standard output, removes its temporary file (TearDown checks the
// folder) and exits as a shell reports a broken pipe, 128 + SIGPIPE.
TEST_F(StandardStreams, AReaderThatClosesEarlyEndsTheCommandWithAMessageAndNoTemporaryFile) {
  ASSERT_EQ(pipeline(scratch, "$V tone big.wav --seconds 5 --rate 44100").status, 0);
  // clang-format off
  const struct {
    const char* name;
    const char* command;
    const char* said;
  } cases[] = {
      {"tone -", "$V tone - --seconds 5 | head -c 100 >/dev/null",
       "varnhost: tone: standard output was closed by its reader after "},
      {"convert to -", "$V convert big.wav - --sample-type f32 | head -c 100 >/dev/null",
       "varnhost: convert: standard output was closed by its reader after "},
      {"decode to -", "$V decode big.wav - | head -c 100 >/dev/null",
       "varnhost: standard output was closed by its reader"},
  };
  // clang-format on
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const CommandResult run = pipeline(scratch, c.command);
    EXPECT_EQ(run.status, 141) << run.err;
    EXPECT_NE(run.err.find(c.said), std::string::npos) << run.err;
    EXPECT_TRUE(std::filesystem::is_empty(scratch.path("tmp")));
  }
}

TEST_F(StandardStreams, StandardInputIsReadOnce) {
  const CommandResult run = pipeline(scratch, "cat in.wav | $V info - -");
  EXPECT_EQ(run.status, 2);
  EXPECT_NE(run.err.find("standard input (-) can be read only once"), std::string::npos) << run.err;
}

TEST(UnknownCommand, IsNamedWithTheListOfCommands) {
  for (const char* arguments : {"frob", "--plugin x.varn frob a b"}) {
    const CommandResult run = varnhost(arguments);
    EXPECT_EQ(run.status, 2) << arguments;
    EXPECT_NE(run.err.find("unknown command 'frob'; the commands are: blocks, convert, decode, describe, encode, "
                           "export-info, info, settings, stats, tone, waveform"),
              std::string::npos)
        << run.err;
  }
  const CommandResult none = varnhost("");
  EXPECT_EQ(none.status, 2);
  EXPECT_NE(none.err.find("a command is required; the commands are: blocks,"), std::string::npos) << none.err;
}

}  // namespace
}  // namespace varntest
