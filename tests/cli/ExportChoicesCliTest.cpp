// What the user chooses for an export: a settings text as `settings` and `info` print it, on each command that
// writes a file; the frequency and level of the tone; and the count of samples an integer type clipped.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "ExportFiles.h"
#include "Peers.h"
#include "TestFiles.h"

namespace varntest {

namespace {

class ExportChoices : public testing::Test {
 protected:
  void SetUp() override {
    writeFloats(scratch.path("in.f32"), {0.5f, -0.5f, 0.25f, -0.25f});
    const CommandResult made = varnhost("tone " + q(scratch.path("source.wav")) + " --seconds 0.01");
    ASSERT_EQ(made.status, 0) << made.err;
  }

  // The command line of each exporting command, writing `out`.
  std::vector<std::string> exports(const std::string& out) const {
    return {"tone " + q(scratch.path(out)) + " --seconds 0.01",
            "encode " + q(scratch.path("in.f32")) + " " + q(scratch.path(out)) + " --rate 8000 --channels 2",
            "convert " + q(scratch.path("source.wav")) + " " + q(scratch.path(out))};
  }

  ScratchDir scratch;
};

TEST_F(ExportChoices, ASettingsTextDecidesTheTypeOfEveryExport) {
  struct Case {
    std::string options;
    int sampleType;
    std::string settings;  // what info reports for the file
  };
  const Case cases[] = {
      // As `settings` prints it after the dialog.
      {"--settings 'Compression:0:0;LargeFileSupport:0:1;SampleType:0:61;'", 61,
       "Compression:0:0;LargeFileSupport:0:0;SampleType:0:61;"},
      {"--settings 'SampleType:0:20;'", 20, "Compression:0:0;LargeFileSupport:0:0;SampleType:0:20;"},
      {"--settings 'SampleType:0:50;'", 50, "Compression:0:0;LargeFileSupport:0:0;SampleType:0:50;"},
      // --sample-type changes the text's entry.
      {"--settings 'SampleType:0:60;' --sample-type s24", 20, "Compression:0:0;LargeFileSupport:0:0;SampleType:0:20;"},
  };
  for (const Case& c : cases) {
    for (const std::string& command : exports("out.wav")) {
      SCOPED_TRACE(command + " " + c.options);
      const CommandResult run = varnhost(command + " " + c.options);
      ASSERT_EQ(run.status, 0) << run.err;
      const nlohmann::json info = fileInfo(scratch.path("out.wav"));
      EXPECT_EQ(info["sampleType"], c.sampleType);
      // A small file holds one data chunk whatever the large-file mode asked for: info reports 0.
      EXPECT_EQ(info["settings"], c.settings);
    }
  }
}

TEST_F(ExportChoices, TheSettingsTextOfInfoMakesAFileOfTheSameType) {
  ASSERT_EQ(
      varnhost("convert " + q(scratch.path("source.wav")) + " " + q(scratch.path("f64.wav")) + " --sample-type f64")
          .status,
      0);
  const std::string text = fileInfo(scratch.path("f64.wav"))["settings"];
  for (const std::string& command : exports("again.wav")) {
    SCOPED_TRACE(command);
    const CommandResult run = varnhost(command + " --settings " + shellQuote(text));
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(fileInfo(scratch.path("again.wav"))["sampleType"], 60);
  }
}

// A text the plug-in would read otherwise than it was typed (it skips what it cannot read and takes the
// defaults) is refused before anything is written, with what is wrong and the form it accepts; the commands
// that only ask the plug-in (export-info, settings) refuse it alike.
TEST_F(ExportChoices, ASettingsTextThePluginWouldReadOtherwiseIsRefusedWithTheAcceptedForm) {
  struct Case {
    std::string text;
    std::string problem;
  };
  // clang-format off
  const Case cases[] = {
      {"garbage", "'garbage' is not a whole entry"},
      {"", "the text is empty"},
      {"sampletype:0:20;", "unknown key 'sampletype'"},
      {"Typo", "'Typo' is not a whole entry"},
      {"SampleType:0:20", "'SampleType:0:20' is not a whole entry"},
      {"SampleType:0:4x;", "'SampleType:0:4x;': '4x' is not a whole number"},
      {"SampleType:1:40;", "'SampleType:1:40;' is a text entry (type 1); the plug-in reads integer entries (type 0)"},
      {"SampleType:0:99;", "SampleType 99 is no sample type the plug-in offers"},
      {"SampleType:0:20;SampleType:0:40;", "SampleType is given twice"},
      {"LargeFileSupport:0:2;", "LargeFileSupport 2 is neither 0 (RF64) nor 1 (several data chunks)"},
      {"Compression:0:7;", "Compression 7: the plug-in writes uncompressed files only (0)"},
      {" SampleType:0:20;", "unknown key ' SampleType'"},
  };
  // clang-format on
  std::vector<std::string> commands = exports("refused.wav");
  commands.push_back("export-info");
  commands.push_back("settings --presenter terminal");
  for (const Case& c : cases) {
    for (const std::string& command : commands) {
      SCOPED_TRACE(command + " --settings '" + c.text + "'");
      const CommandResult run = varnhost(command + " --settings " + shellQuote(c.text) + " </dev/null");
      EXPECT_EQ(run.status, 2) << run.err;
      EXPECT_NE(run.err.find(c.problem), std::string::npos) << run.err;
      EXPECT_NE(run.err.find("accepted: entries KEY:0:NUMBER; back to back"), std::string::npos) << run.err;
      EXPECT_EQ(run.out, "");
      EXPECT_FALSE(std::filesystem::exists(scratch.path("refused.wav")));
    }
  }
}

TEST_F(ExportChoices, ToneFrequencyAndLevel) {
  const CommandResult run = varnhost("tone " + q(scratch.path("t.wav")) +
                                     " --frequency 1000 --level -20 --rate 48000 --seconds 0.1 --channels 2 "
                                     "--sample-type f32");
  ASSERT_EQ(run.status, 0) << run.err;
  const std::vector<float> samples = decodeWithVarnhost(scratch.path("t.wav"), scratch.path("t.f32"));
  ASSERT_EQ(samples.size(), 2u * 4800u);
  for (unsigned channel = 0; channel < 2; ++channel) {
    float peak = 0;
    int crossings = 0;
    for (std::size_t f = 0; f < 4800; ++f) {
      const float x = samples[f * 2 + channel];
      peak = std::max(peak, std::fabs(x));
      if (f > 0 && (x >= 0) != (samples[(f - 1) * 2 + channel] >= 0)) ++crossings;
    }
    SCOPED_TRACE("channel " + std::to_string(channel));
    EXPECT_NEAR(peak, 0.1, 1e-4);  // -20 dBFS
    // Channel c sounds (c + 1) × 1000 Hz: two crossings a period over 0.1 s.
    EXPECT_NEAR(crossings, 200 * (channel + 1), 2);
  }
}

TEST_F(ExportChoices, SamplesClippedToAnIntegerTypeAreCountedWithAWarning) {
  // Two samples beyond full scale; full scale itself is not clipping.
  writeFloats(scratch.path("loud.f32"), {0.5f, 1.5f, -2.0f, 1.0f, -1.0f, 0.999f});
  ASSERT_EQ(varnhost("encode " + q(scratch.path("loud.f32")) + " " + q(scratch.path("loud.wav")) +
                     " --rate 8000 --channels 2")
                .status,
            0);
  struct Case {
    std::string command;
    std::string warning;  // empty: none
  };
  const std::string loudRaw = q(scratch.path("loud.f32"));
  const std::string loudWav = q(scratch.path("loud.wav"));
  const std::string out = q(scratch.path("out.wav"));
  // clang-format off
  const Case cases[] = {
      {"encode " + loudRaw + " " + out + " --rate 8000 --channels 2 --sample-type s16",
       "varnhost: warning: 2 samples beyond full scale clipped to s16\n"},
      {"encode " + loudRaw + " " + out + " --rate 8000 --channels 1 --sample-type u8",
       "varnhost: warning: 2 samples beyond full scale clipped to u8\n"},
      {"encode " + loudRaw + " " + out + " --rate 8000 --channels 2 --sample-type s32",
       "varnhost: warning: 2 samples beyond full scale clipped to s32\n"},
      {"convert " + loudWav + " " + out + " --sample-type s24",
       "varnhost: warning: 2 samples beyond full scale clipped to s24\n"},
      {"encode " + loudRaw + " " + out + " --rate 8000 --channels 2 --sample-type f64", ""},
      {"convert " + loudWav + " " + out, ""},
      {"tone " + out + " --level 0 --sample-type s16", ""},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    const CommandResult run = varnhost(c.command);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, c.warning);
  }
  const CommandResult tone = varnhost("tone " + out + " --level 6 --seconds 0.01 --rate 8000 --channels 1");
  EXPECT_NE(tone.err.find(" samples beyond full scale clipped to s16\n"), std::string::npos) << tone.err;
}

}  // namespace
}  // namespace varntest
