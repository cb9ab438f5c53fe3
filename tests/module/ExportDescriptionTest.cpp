// Selector 14 through the built module: what the plug-in tells the host about an export, and in which order it
// asks and answers.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "ModuleFixture.h"
#include "host/VarnValues.h"
#include "tovcore/Localizer.h"

namespace {

using Calls = std::vector<std::string>;
using varntest::ModuleTest;

// The call log shows the same value in decimal, as format.setFileTypeCode(1463899680) in
// CallsInOrder.
constexpr std::uint32_t kWaveFileTypeCode = 0x57415620;
const std::string kBase = "Wave Uncompressed\n";
// Starts with the line break because it follows the sample type's name, which has none of its own;
// kBase ends with one for the same reason.
const std::string kLegacyLine = "\nMultiple Data Chunks (Legacy Cantrel Format)";

// One row is what the host's format holds before the call, followed by what the plug-in must
// answer.
struct ExportCase {
  const char* name;
  std::int32_t formatCode;
  // Entries read name:0:value; and the sample type named here counts only in part: under code 20
  // the value 61 still gives 16-bit, while under code 40 it gives 64-bit integer. Text in another
  // shape, such as SampleType=60, gives the defaults.
  std::u16string settings;
  std::int64_t channels;
  std::int64_t duration;
  std::vector<std::int64_t> blockSizes;
  // Frames times channels times bytes per sample, plus the reported block sizes, plus a fixed
  // 2048. HostFloatKeepsSInt64 gives 1000 * 3 * 8 + 128 + 2048 = 26176. An unknown sample type
  // gives a plain 0, without even the 2048 or the blocks.
  std::uint64_t estimate;
  // The rows expect 0 for the two types kept from the settings under code 40, 64-bit integer and
  // the legacy 24.0 float, and 3 otherwise, unknown types included.
  std::uint32_t accessFlags;
  std::string description;
};

// clang-format off
const std::vector<ExportCase> kCases = {
    {"Host16BitOverridesSettings", 20, u"SampleType:0:61;", 2, 1000, {}, 1000 * 2 * 2 + 2048, 3,
     kBase + "16-bit Integer"},
    {"HostFloatKeepsSInt64", 40, u"SampleType:0:61;", 3, 1000, {100, 28}, 1000 * 3 * 8 + 128 + 2048, 0,
     kBase + "64-bit Integer"},
    {"HostFloatFallsBackToFloat32", 40, u"SampleType:0:40;", 1, 10, {}, 10 * 4 + 2048, 3,
     kBase + "32-bit Floating Point (IEEE)"},
    {"Host8Bit", 10, u"", 2, 5, {}, 5 * 2 * 1 + 2048, 3, kBase + "8-bit Integer"},
    {"Host24Bit", 30, u"SampleType:0:30;", 2, 5, {}, 5 * 2 * 3 + 2048, 3, kBase + "24-bit Integer"},
    {"LegacyFloatWithMultipleDataChunks", 40, u"Compression:0:0;LargeFileSupport:0:1;SampleType:0:3;", 1, 4, {},
     4 * 4 + 2048, 0, kBase + "24.0 Floating Point (Legacy Cantrel Format)" + kLegacyLine},
    {"LargeFileSupport2LikeMultipleDataChunks", 20, u"LargeFileSupport:0:2;", 2, 0, {}, 2048, 3,
     kBase + "16-bit Integer" + kLegacyLine},
    {"NegativeLargeFileSupportLikeMultipleDataChunks", 20, u"LargeFileSupport:0:-1;", 2, 0, {}, 2048, 3,
     kBase + "16-bit Integer" + kLegacyLine},
    {"NoDurationNoBlocks", 40, u"", 2, 0, {}, 2048, 3, kBase + "32-bit Floating Point (IEEE)"},
    {"UnknownTypeUnderUnknownCode", 0, u"SampleType:0:99;", 2, 1000, {50}, 0, 3, kBase + "Unknown Sample Type"},
    {"UnknownTypeUnderCode25", 25, u"SampleType:0:-5;LargeFileSupport:0:1;", 2, 1000, {}, 0, 3,
     kBase + "Unknown Sample Type" + kLegacyLine},
    {"UnreadableSettingsGiveDefaults", 40, u"SampleType=60", 2, 3, {}, 3 * 2 * 4 + 2048, 3,
     kBase + "32-bit Floating Point (IEEE)"},
};
// clang-format on

void PrintTo(const ExportCase& c, std::ostream* os) { *os << c.name; }

class ExportDescription : public ModuleTest {
 protected:
  // A host starts the module before anything else and stops it at the end.
  void SetUp() override { startModule(); }
  // Runs after a failed ASSERT in the test body too, so the module is still shut down.
  void TearDown() override { EXPECT_EQ(call(varnapi::kSelectorShutDown, 0, nullptr), varnapi::kResultOk); }

  // Both objects record into the fixture's one log, so their calls appear there in the order the
  // plug-in made them. The request hands out this very format, so a test fills it in before the
  // call.
  varnhost::HostFormat format{&log};
  varnhost::HostExportDescription request{&format, &log};

  // Gives each block a reported size but no payload: the estimate goes by what the host announces.
  void addBlocks(const std::vector<std::int64_t>& sizes) {
    for (const std::int64_t size : sizes) {
      varnhost::HostMetadataBlock block;
      block.type = varnapi::kXmpBlockType;
      block.reportedSize = size;
      format.blocks.push_back(block);
    }
  }
};

// Each row runs as a test of its own with a new fixture, so no row sees the format, the log or the
// started module of another.
class ExportDescriptionCases : public ExportDescription, public ::testing::WithParamInterface<ExportCase> {};

TEST_P(ExportDescriptionCases, AnswersTheHost) {
  const ExportCase& c = GetParam();
  format.sampleFormatCode = c.formatCode;
  format.settingsText = c.settings;
  format.channelCount = c.channels;
  format.duration = c.duration;
  addBlocks(c.blockSizes);

  EXPECT_EQ(call(varnapi::kSelectorDescribeExport, 0, &request), varnapi::kResultOk);
  EXPECT_TRUE(request.exportFlag);
  EXPECT_EQ(request.exportValue, 0);
  EXPECT_EQ(request.sizeEstimate, c.estimate);
  EXPECT_EQ(varnhost::utf8(request.description.c_str()), c.description);
  EXPECT_EQ(format.mimeType, "audio/x-wav");
  EXPECT_EQ(format.fileTypeCode, kWaveFileTypeCode);
  EXPECT_EQ(format.sampleAccessFlags, c.accessFlags);
  // These rows set no channel labels, and only label 134 on the first channel brings an extension.
  EXPECT_FALSE(format.extensionsSet);
  EXPECT_EQ(varnhost::utf8(format.settingsText.c_str()), varnhost::utf8(c.settings.c_str()))
      << "the host's settings text is never rewritten";
}

// The row's name becomes part of the test's name, so it must be unique and hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, ExportDescriptionCases, ::testing::ValuesIn(kCases),
                         [](const auto& row) { return std::string(row.param.name); });

// The flag and value come before anything is read; an unknown type asks nothing for the estimate.
TEST_F(ExportDescription, CallsInOrder) {
  struct Case {
    std::int32_t formatCode;
    std::u16string settings;
    std::map<std::uint64_t, std::uint32_t> labels;
    std::vector<std::int64_t> blockSizes;  // the second block is left undescribed
    // The calls that differ by sample type: a known type reads duration, channels and blocks, an
    // unknown one goes straight to an estimate of 0, although this row has a block too.
    Calls estimateCalls;
    // The first channel's label is asked for in both rows, but setExtensions follows only when it
    // is 134.
    Calls labelCalls;
    std::string sampleTypeName;
  };
  // clang-format off
  const std::vector<Case> cases = {
      {20, u"", {{0, 134}, {1, 135}}, {7, 9},
       {"format.getDuration()", "format.getChannelCount()", "format.getMetadataBlockCount()",
        "format.getMetadataBlockInfo(0)", "format.getMetadataBlockInfo(1)", "request.setSizeEstimate(2095)"},
       {"format.getChannelLabel(0)", "format.setExtensions([amb])"}, "16-bit Integer"},
      {0, u"SampleType:0:4;", {{0, 100}}, {7},
       {"request.setSizeEstimate(0)"}, {"format.getChannelLabel(0)"}, "Unknown Sample Type"},
  };
  // clang-format on
  for (const Case& c : cases) {
    // A log for each case, so that the whole list can be compared from its first call.
    varnhost::CallLog caseLog;
    varnhost::HostFormat caseFormat(&caseLog);
    caseFormat.sampleFormatCode = c.formatCode;
    caseFormat.settingsText = c.settings;
    caseFormat.channelCount = 2;
    caseFormat.duration = 10;
    caseFormat.channelLabels = c.labels;
    for (std::size_t i = 0; i < c.blockSizes.size(); ++i) {
      varnhost::HostMetadataBlock block;
      block.reportedSize = c.blockSizes[i];
      // The undescribed block is still counted and asked about, but its 9 bytes stay out of the
      // sum: 10 frames * 2 channels * 2 bytes = 40, plus 7, plus 2048 is 2095.
      block.describe = i != 1;
      caseFormat.blocks.push_back(block);
    }
    varnhost::HostExportDescription caseRequest(&caseFormat, &caseLog);
    ASSERT_EQ(call(varnapi::kSelectorDescribeExport, 0, &caseRequest), varnapi::kResultOk);

    Calls expected = {"request.getMessageSink()", "request.setExportFlag(true)", "request.setExportValue(0)",
                      "request.getAudioFormat()", "format.getSettingsText()",    "format.getSampleFormatCode()"};
    // The estimate is settled between reading the sample format code and the first setter on the
    // format.
    expected.insert(expected.end(), c.estimateCalls.begin(), c.estimateCalls.end());
    expected.insert(expected.end(), {"format.setMimeType(audio/x-wav)", "format.setFileTypeCode(1463899680)",
                                     "format.setSampleAccessFlags(3)"});
    expected.insert(expected.end(), c.labelCalls.begin(), c.labelCalls.end());
    // The description comes last. Neither row sets LargeFileSupport, so no third line follows the
    // type's name.
    expected.push_back("request.setDescription(Wave Uncompressed\n" + c.sampleTypeName + ")");
    EXPECT_EQ(caseLog.calls, expected) << c.sampleTypeName;
  }
}

TEST_F(ExportDescription, SameAnswerEveryCall) {
  format.sampleFormatCode = 40;
  format.settingsText = u"SampleType:0:60;";
  format.channelCount = 1;
  ASSERT_EQ(call(varnapi::kSelectorDescribeExport, 0, &request), varnapi::kResultOk);
  // A copy, since the log is cleared before the second call; otherwise that call's entries would
  // be added behind these.
  const Calls first = log.calls;
  log.clear();
  ASSERT_EQ(call(varnapi::kSelectorDescribeExport, 0, &request), varnapi::kResultOk);
  EXPECT_EQ(log.calls, first);
  // Index 0 is the request for the message sink, which comes before the flag and the value.
  EXPECT_EQ(first.at(1), "request.setExportFlag(true)");
  EXPECT_EQ(first.at(2), "request.setExportValue(0)");
}

// Label 134 alone is enough, whatever the other channels carry, but on the second channel it
// counts for nothing.
TEST_F(ExportDescription, AmbisonicExtensionOnlyForLabel134OnTheFirstChannel) {
  struct Case {
    std::map<std::uint64_t, std::uint32_t> labels;
    bool amb;
  };
  // clang-format off
  const std::vector<Case> cases = {
      {{{0, 134}, {1, 135}, {2, 136}, {3, 137}}, true},
      {{{0, 134}}, true},
      {{{0, 135}, {1, 134}}, false},
      {{{1, 134}}, false},
      {{{0, 100}, {1, 101}}, false},
      {{}, false},
  };
  // clang-format on
  for (const Case& c : cases) {
    varnhost::HostFormat caseFormat;
    caseFormat.sampleFormatCode = 20;
    // Taken from the number of labels, so the row with only channel 1 labelled has one channel,
    // and that channel has no label.
    caseFormat.channelCount = static_cast<std::int64_t>(c.labels.size());
    caseFormat.channelLabels = c.labels;
    varnhost::HostExportDescription caseRequest(&caseFormat);
    ASSERT_EQ(call(varnapi::kSelectorDescribeExport, 0, &caseRequest), varnapi::kResultOk);
    EXPECT_EQ(caseFormat.extensionsSet, c.amb) << "first label " << (c.labels.empty() ? 0 : c.labels.begin()->second);
    if (c.amb) {
      EXPECT_EQ(caseFormat.extensions, (std::vector<std::string>{"amb"}));
    }
  }
}

// A host that hands out no audio format or no settings text gets an answer, not a crash.
TEST_F(ExportDescription, MissingHostObjects) {
  // The flag and value are already sent when the missing format is noticed; nothing may be called
  // after that.
  varnhost::HostExportDescription noFormat(nullptr, &log);
  EXPECT_EQ(call(varnapi::kSelectorDescribeExport, 0, &noFormat), varnapi::kResultBadArgument);
  EXPECT_EQ(log.calls, (Calls{"request.getMessageSink()", "request.setExportFlag(true)", "request.setExportValue(0)",
                              "request.getAudioFormat()"}));

  // Null settings text must act like unreadable text: the defaults apply, and code 40 then gives
  // 32-bit float.
  struct NoTextFormat : varnhost::HostFormat {
    const char16_t* getSettingsText() override { return nullptr; }
  } noText;
  noText.sampleFormatCode = 40;
  varnhost::HostExportDescription noTextRequest(&noText);
  EXPECT_EQ(call(varnapi::kSelectorDescribeExport, 0, &noTextRequest), varnapi::kResultOk);
  EXPECT_EQ(varnhost::utf8(noTextRequest.description.c_str()), kBase + "32-bit Floating Point (IEEE)");
}

// One catalogue entry for each of the three description lines. The texts hold no line breaks, so
// those in the result come from the plug-in's own joining.
TEST_F(ExportDescription, DescriptionLinesAreLocalized) {
  tovcore::Localizer::Get().LoadCatalogue({
      {"$$$/varn/VarnWavInterface/SettingsDescriptionBase", u"Wave unkomprimiert"},
      {"$$$/varn/VarnWavInterface/Legacy4GBFormat", u"Mehrere Datenbl\u00f6cke"},
      {"$$$/VarnWAV/VarnWavPrivateSettings/SampleType/SInt16", u"16 Bit Ganzzahl"},
  });
  format.sampleFormatCode = 20;
  // Needed for the third line to appear at all.
  format.settingsText = u"LargeFileSupport:0:1;";
  ASSERT_EQ(call(varnapi::kSelectorDescribeExport, 0, &request), varnapi::kResultOk);
  // The description is already in the request by now. Emptying the catalogue is for later tests in
  // this process, which compare with the English texts.
  tovcore::Localizer::Get().LoadCatalogue({});
  // The literal is split after \xB6 because a hex escape takes in every hex digit that follows,
  // and the c of "cke" is one.
  EXPECT_EQ(varnhost::utf8(request.description.c_str()),
            "Wave unkomprimiert\n16 Bit Ganzzahl\nMehrere Datenbl\xC3\xB6"
            "cke");
}

}  // namespace
