// The host's side of choosing an export: how a sample type becomes a settings entry plus a format code that
// the plug-in's reconciling keeps, and how the host edits a settings text without disturbing the rest of it.
#include <gtest/gtest.h>

#include <string>

#include "ExportTarget.h"

namespace varnhost {

namespace {

TEST(ExportTarget, EveryTypeSurvivesReconcilingWithItsCode) {
  for (const std::int32_t type : {1, 2, 3, 10, 20, 30, 40, 50, 60, 61}) {
    EXPECT_EQ(reconciledSampleType(type, formatCodeKeeping(type)), type) << type;
  }
  // 20-bit integer has no host code of its own: the 24-bit code would make it 24-bit.
  EXPECT_EQ(formatCodeKeeping(30), kHostFormatUnspecified);
  EXPECT_EQ(reconciledSampleType(30, kHostFormat24Bit), 20);
  // An unknown type reaches the plug-in unchanged, so that the plug-in refuses it.
  EXPECT_EQ(formatCodeKeeping(99), kHostFormatUnspecified);
  EXPECT_EQ(reconciledSampleType(99, kHostFormatFloat32), 1);
}

struct TextCase {
  const char* what;
  std::u16string before;
  std::u16string after;  // with SampleType set to 40
};

TEST(ExportTarget, SettingsTextEdits) {
  // clang-format off
  const TextCase cases[] = {
      {"empty", u"", u"SampleType:0:40;"},
      {"replaced in place", u"Compression:0:0;LargeFileSupport:0:1;SampleType:0:1;",
       u"Compression:0:0;LargeFileSupport:0:1;SampleType:0:40;"},
      {"the first readable entry is the one", u"SampleType:0:x;SampleType:0:20;SampleType:0:30;",
       u"SampleType:0:x;SampleType:0:40;SampleType:0:30;"},
      {"a text entry of the key is not it", u"SampleType:1:20;", u"SampleType:1:20;SampleType:0:40;"},
      {"a key differing in case or blanks is not it", u" SampleType:0:20;sampletype:0:20;",
       u" SampleType:0:20;sampletype:0:20;SampleType:0:40;"},
      {"an unfinished entry would swallow the new one", u"Compression:0:0;Foo:1:bar", u"Compression:0:0;SampleType:0:40;"},
      {"a value beyond i32 is no number", u"SampleType:0:2147483648;", u"SampleType:0:2147483648;SampleType:0:40;"},
  };
  // clang-format on
  for (const TextCase& c : cases) {
    EXPECT_EQ(withSettingsInteger(c.before, kSettingsKeySampleType, 40), c.after) << c.what;
    EXPECT_EQ(settingsInteger(withSettingsInteger(c.before, kSettingsKeySampleType, 40), kSettingsKeySampleType), 40)
        << c.what;
  }
  EXPECT_EQ(settingsInteger(u"SampleType:0:-2147483648;", kSettingsKeySampleType), -2147483647 - 1);
  EXPECT_EQ(settingsInteger(u"SampleType:0:-;SampleType:0:;", kSettingsKeySampleType), std::nullopt);
}

TEST(ExportTarget, ChoosingAndKeeping) {
  ExportTarget target;
  target.chooseSampleType(30);
  target.chooseLargeFileSupport(kMultipleDataChunks);
  EXPECT_EQ(target.settingsText, u"SampleType:0:30;LargeFileSupport:0:1;");
  EXPECT_EQ(target.formatCode, kHostFormatUnspecified);
  EXPECT_EQ(target.sampleType(), 30);

  // What the plug-in reports for a 20-bit file: its type in the text, the 24-bit code.
  ExportTarget reported{u"Compression:0:0;LargeFileSupport:0:0;SampleType:0:30;", kHostFormat24Bit};
  EXPECT_EQ(reported.sampleType(), 20);
  reported.keepSettingsSampleType();
  EXPECT_EQ(reported.sampleType(), 30);
  // A 16-bit file's report is consistent already and stays as it is.
  ExportTarget sixteen{u"SampleType:0:40;", kHostFormat16Bit};
  sixteen.keepSettingsSampleType();
  EXPECT_EQ(sixteen.formatCode, kHostFormat16Bit);
  // Without an entry the plug-in assumes 32-bit float, which the host's 16-bit code overrules.
  EXPECT_EQ((ExportTarget{u"", kHostFormat16Bit}.sampleType()), 40);
}

TEST(ExportTarget, DefaultLabels) {
  EXPECT_EQ(defaultChannelLabels(1), (std::vector<std::uint32_t>{102}));
  EXPECT_EQ(defaultChannelLabels(2), (std::vector<std::uint32_t>{100, 101}));
  EXPECT_EQ(defaultChannelLabels(6), (std::vector<std::uint32_t>{100, 101, 102, 103, 104, 105}));
  const std::vector<std::uint32_t> many = defaultChannelLabels(20);
  EXPECT_EQ(many[8], 106u);
  EXPECT_EQ(many[17], 116u);
  EXPECT_EQ(many[18], 0u);
  EXPECT_EQ(many[19], 0u);
}

}  // namespace
}  // namespace varnhost
