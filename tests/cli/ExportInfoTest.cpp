// varnhost export-info end to end: the built varnhost loading the built module.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "TestFiles.h"
#include "host/VarnValues.h"

namespace {

using nlohmann::json;
using varntest::runCommand;
using varntest::shellQuote;
using varntest::varnhostCommand;

json exportInfo(const std::string& arguments) {
  const varntest::CommandResult run = runCommand(varnhostCommand() + " export-info --json " + arguments);
  EXPECT_EQ(run.status, 0) << run.err;
  return json::parse(run.out);
}

TEST(ExportInfoCli, DefaultExportIsSixteenBit) {
  const json out = exportInfo("");
  EXPECT_EQ(out["result"], varnapi::kResultOk);
  EXPECT_EQ(out["description"], (std::vector<std::string>{"Wave Uncompressed", "16-bit Integer"}));
  EXPECT_EQ(out["sizeEstimate"], 2048);
  EXPECT_EQ(out["mimeType"], "audio/x-wav");
  EXPECT_EQ(out["fileTypeCode"], 0x57415620);
  EXPECT_EQ(out["fileType"], "WAV ");
  EXPECT_EQ(out["accessFlags"], 3);
  EXPECT_EQ(out["extensions"], json::array());
  EXPECT_EQ(out["messages"], json::array());
}

TEST(ExportInfoCli, AmbisonicLegacyFloatExport) {
  const json out = exportInfo(
      "--settings 'LargeFileSupport:0:1;SampleType:0:3;' --format-code 40 --labels 134,135,136,137 --frames 1000");
  EXPECT_EQ(out["description"],
            (std::vector<std::string>{"Wave Uncompressed", "24.0 Floating Point (Legacy Cantrel Format)",
                                      "Multiple Data Chunks (Legacy Cantrel Format)"}));
  EXPECT_EQ(out["sizeEstimate"], 1000 * 4 * 4 + 2048);
  EXPECT_EQ(out["accessFlags"], 0);
  EXPECT_EQ(out["extensions"], (std::vector<std::string>{"amb"}));
}

TEST(ExportInfoCli, UnknownSampleTypeAndHostileFrames) {
  // The plug-in's description of a type it does not offer ("Unknown Sample Type") is not reached from here:
  // varnhost refuses such a settings text first.
  const varntest::CommandResult unknown =
      runCommand(varnhostCommand() + " export-info --format-code 0 --settings 'SampleType:0:99;'");
  EXPECT_EQ(unknown.status, 2);
  EXPECT_NE(unknown.err.find("SampleType 99 is no sample type the plug-in offers"), std::string::npos) << unknown.err;

  // Numbers no export can have are refused as on the commands that write files; the plug-in's own answers to
  // such hosts are the module tests'.
  for (const char* refused : {"--frames=-5000 --channels 3", "--channels -1", "--channels 0", "--channels 65536",
                              "--frames=-1", "--rate 0", "--labels 1,2", "--labels 100,101 --channels 3"}) {
    const varntest::CommandResult run = runCommand(varnhostCommand() + " export-info " + refused);
    EXPECT_EQ(run.status, 2) << refused << ": " << run.err;
    EXPECT_EQ(run.out, "") << refused;
  }
  json out = exportInfo("--frames 4611686018427387904 --channels 8 --format-code 40 --settings 'SampleType:0:61;'");
  EXPECT_EQ(out["sizeEstimate"], 9223372036854775807ULL);
}

TEST(ExportInfoCli, TextOutputAndUsageError) {
  const varntest::CommandResult text = runCommand(varnhostCommand() + " export-info --labels 134");
  ASSERT_EQ(text.status, 0) << text.err;
  EXPECT_NE(text.out.find("description:    Wave Uncompressed\n                16-bit Integer\n"), std::string::npos)
      << text.out;
  EXPECT_NE(text.out.find("file type code: 0x57415620 'WAV '\n"), std::string::npos) << text.out;
  EXPECT_NE(text.out.find("extensions:     amb\n"), std::string::npos) << text.out;

  EXPECT_EQ(runCommand(varnhostCommand() + " export-info --labels x").status, 2);
}

}  // namespace
