// What a platform's C runtime could change on the way: the bytes through "-" and the text varnhost prints
// (Windows' text mode would add a CR before each LF on output and end input at the first ^Z) and names beyond
// the BMP (a narrow command line would turn them into question marks). Both hold on Linux as they are; `make windows-check` runs them against
// varnhost.exe under Wine, where they catch exactly those faults.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ExportFiles.h"
#include "TestFiles.h"
#include "WavBuilder.h"

namespace varntest {

namespace {

// Samples made of the bytes text mode changes: CR, LF, CR LF, ^Z, and LF at the very end.
Bytes textModeBytes() {
  Bytes bytes;
  for (int i = 0; i < 64; ++i) {
    for (const int b : {0x0D, 0x0A, 0x1A, 0x0A, 0x0D, 0x0D, 0x0A, 0x00}) bytes.push_back(static_cast<std::uint8_t>(b));
  }
  bytes.back() = 0x0A;
  return bytes;
}

CommandResult inFolder(const ScratchDir& scratch, const std::string& command) {
  return runCommand("cd " + q(scratch.dir()) + " && " + command);
}

TEST(BytesThroughStandardStreams, CrLfAndCtrlZPassUnchangedBothWays) {
  ScratchDir scratch;
  const Bytes samples = textModeBytes();
  writeFile(scratch.path("in.wav"), WavBuilder()
                                        .chunk("fmt ", fmtPayload(1, 2, 8000, 4, 16))
                                        .chunk("iXML", samples)  // a block to extract, of those bytes too
                                        .chunk("data", samples)
                                        .bytes());
  writeFile(scratch.path("in.f32"), samples);
  const std::string v = varnhostCommand();
  // clang-format off
  const struct {
    const char* name;
    std::string piped;
    std::string named;
  } cases[] = {
      {"decode - -", "cat in.wav | " + v + " decode - - > piped", v + " decode in.wav named"},
      {"convert - -", "cat in.wav | " + v + " convert - - > piped 2>/dev/null", v + " convert in.wav named 2>/dev/null"},
      {"encode - -", "cat in.f32 | " + v + " encode - - --rate 8000 --channels 2 > piped 2>/dev/null",
       v + " encode in.f32 named --rate 8000 --channels 2 2>/dev/null"},
      {"blocks --extract to -", v + " blocks in.wav --extract 0 - > piped", v + " blocks in.wav --extract 0 named"},
  };
  // clang-format on
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(inFolder(scratch, c.named).status, 0);
    const CommandResult piped = inFolder(scratch, c.piped);
    ASSERT_EQ(piped.status, 0) << piped.err;
    EXPECT_EQ(readFile(scratch.path("piped")), readFile(scratch.path("named")));
  }
  // The samples themselves, not only the same change on both sides: no byte added or lost.
  ASSERT_EQ(inFolder(scratch, "cat in.wav | " + v + " decode - - > raw").status, 0);
  const Bytes raw = readFile(scratch.path("raw"));
  EXPECT_EQ(raw.size(), samples.size() * 2);  // 16-bit samples decoded as 32-bit floats
}

// Text ends its lines with LF alone on standard output and standard error, as on Linux.
TEST(BytesThroughStandardStreams, TextLinesEndInLfAlone) {
  ScratchDir scratch;
  const std::string v = varnhostCommand();
  for (const std::string& command : {v + " tone x.wav --seconds 0.01", v + " export-info --json", v + " describe",
                                     v + " info missing.wav", v + " tone x.wav --sample-type 99"}) {
    SCOPED_TRACE(command);
    const CommandResult run = inFolder(scratch, command);
    EXPECT_FALSE(run.out.empty() && run.err.empty());
    EXPECT_EQ(run.out.find('\r'), std::string::npos) << run.out;
    EXPECT_EQ(run.err.find('\r'), std::string::npos) << run.err;
  }
}

// A name with a character beyond the BMP (U+1D11E, a surrogate pair in UTF-16) and one within it: each command
// reaches the file of that very name, and what it writes has that name on the disk.
TEST(NamesBeyondTheBmp, ReachTheFileOfThatName) {
  ScratchDir scratch;
  const std::string clef = "\xF0\x9D\x84\x9E";  // U+1D11E
  const std::string tone = "tone " + clef + " \xC3\xA9.wav";
  const std::string converted = "f32 " + clef + ".wav";
  const std::string v = varnhostCommand();
  const CommandResult made = inFolder(scratch, v + " tone " + q(tone) + " --seconds 0.01 --rate 8000");
  ASSERT_EQ(made.status, 0) << made.err;
  EXPECT_TRUE(std::filesystem::exists(scratch.path(tone)));
  const CommandResult info = inFolder(scratch, v + " info " + q(tone));
  ASSERT_EQ(info.status, 0) << info.err;
  EXPECT_EQ(info.out.rfind(tone + "\n  description:  Waveform Audio 16-bit Integer\n", 0), 0) << info.out;
  const CommandResult convert = inFolder(
      scratch, v + " convert " + q(scratch.path(tone)) + " " + q(scratch.path(converted)) + " --sample-type f32");
  ASSERT_EQ(convert.status, 0) << convert.err;
  EXPECT_TRUE(std::filesystem::exists(scratch.path(converted)));
  const CommandResult refused = inFolder(scratch, v + " info " + q("missing " + clef + ".wav"));
  EXPECT_EQ(refused.status, 1);
  EXPECT_NE(refused.err.find("cannot read missing " + clef + ".wav: No such file or directory"), std::string::npos)
      << refused.err;
}

}  // namespace

}  // namespace varntest
