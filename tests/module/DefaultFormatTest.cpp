// Selector 13 through the built module: the default export format the plug-in proposes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ModuleFixture.h"
#include "host/VarnValues.h"

namespace {

using Calls = std::vector<std::string>;
using varntest::ModuleTest;

class DefaultFormat : public ModuleTest {
 protected:
  // A host starts the module before anything else and stops it at the end.
  void SetUp() override { startModule(); }
  void TearDown() override { EXPECT_EQ(call(varnapi::kSelectorShutDown, 0, nullptr), varnapi::kResultOk); }
};

TEST_F(DefaultFormat, StereoCdRate16BitInOrder) {
  varnhost::HostFormat format(&log);
  ASSERT_EQ(call(varnapi::kSelectorGetDefaultFormat, 0, &format), varnapi::kResultOk);
  EXPECT_EQ(log.calls, (Calls{
                           "format.getMessageSink()",
                           "format.setChannelCount(2)",
                           "format.setSampleRate(44100)",
                           "format.setSampleFormatCode(20)",
                       }));
  EXPECT_EQ(format.channelCount, 2);
  EXPECT_EQ(format.sampleRate, 44100u);
  EXPECT_EQ(format.sampleFormatCode, 20);
}

TEST_F(DefaultFormat, LeavesThePrivateSettingsAlone) {
  varnhost::HostFormat format(&log);
  format.settingsText = u"SampleType:0:61;";
  ASSERT_EQ(call(varnapi::kSelectorGetDefaultFormat, 0, &format), varnapi::kResultOk);
  EXPECT_EQ(varnhost::utf8(format.settingsText.c_str()), "SampleType:0:61;");
}

// A new export: its empty settings read as the defaults, and the proposed 16-bit code makes them SInt16.
TEST_F(DefaultFormat, DescribesAsSixteenBitExport) {
  varnhost::HostFormat format;
  ASSERT_EQ(call(varnapi::kSelectorGetDefaultFormat, 0, &format), varnapi::kResultOk);
  varnhost::HostExportDescription request(&format);
  ASSERT_EQ(call(varnapi::kSelectorDescribeExport, 0, &request), varnapi::kResultOk);
  EXPECT_EQ(varnhost::utf8(request.description.c_str()), "Wave Uncompressed\n16-bit Integer");
  EXPECT_EQ(format.sampleAccessFlags, 3u);
  EXPECT_EQ(request.sizeEstimate, 2048u);
}

}  // namespace
