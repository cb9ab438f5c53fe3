// The selector table as a host sees it through the built module: argument checks, which selectors take the
// message sink, and the request calls made around the operation.
#include <gtest/gtest.h>

#include "ModuleFixture.h"
#include "host/VarnValues.h"

using varntest::ModuleTest;
using Calls = std::vector<std::string>;

namespace {
constexpr std::uint64_t kSomeHandle = 0x1234;  // never dereferenced by the selectors that take it here
}

class Dispatch : public ModuleTest {};

TEST_F(Dispatch, UnknownSelectorsAnswerMinusTwoAndTouchNothing) {
  for (std::uint32_t selector : {16u, 20u, 21u, 100u, 0xFFFFFFFFu}) {
    varnhost::HostSelector4 request(&log);
    EXPECT_EQ(call(selector, kSomeHandle, &request), varnapi::kResultUnknownSelector) << selector;
  }
  EXPECT_TRUE(log.calls.empty());
}

TEST_F(Dispatch, AMissingRequestOrHandleIsRefusedBeforeAnyCall) {
  struct Case {
    std::uint32_t selector;
    bool withRequest;
    std::uint64_t parameter;
    std::int32_t expected;
  };
  using namespace varnapi;  // the table names selectors and results as the host does
  // clang-format off
  const Case cases[] = {
      {kSelectorDescribePlugIn, false, 0, kResultBadArgument},
      {kSelector3, false, 0, kResultBadArgument},
      {kSelector4, false, 0, kResultBadArgument},
      {kSelectorOpenForReading, false, 0, kResultBadArgument},
      {kSelectorGetFileInfo, false, kSomeHandle, kResultBadArgument},
      {kSelectorGetFileInfo, true, 0, kResultBadArgument},
      {kSelectorReadSamples, false, kSomeHandle, kResultBadArgument},
      {kSelectorReadSamples, true, 0, kResultBadArgument},
      {kSelectorReadStoredSamples, true, 0, kResultBadArgument},
      {kSelectorReadStoredSamples, false, kSomeHandle, kResultBadArgument},
      {kSelector9, true, 0, kResultBadArgument},
      {kSelector9, false, kSomeHandle, kResultBadArgument},
      {kSelectorReadMetadataBlock, true, 0, kResultBadArgument},
      {kSelectorReadMetadataBlock, false, kSomeHandle, kResultBadArgument},
      {kSelector11, true, 0, kResultBadArgument},
      {kSelectorCloseHandle, true, 0, kResultBadArgument},
      {kSelectorGetDefaultFormat, false, 0, kResultBadArgument},
      {kSelectorDescribeExport, false, 0, kResultBadArgument},
      {kSelectorEditSettings, false, 0, kResultBadArgument},
      {kSelectorStartWriting, false, 0, kResultBadArgument},
      {kSelectorWriteSamples, true, 0, kResultBadArgument},
      {kSelectorWriteSamples, false, kSomeHandle, kResultBadArgument},
      // Finishing refuses with a failure, not a bad argument.
      {kSelectorFinishWriting, true, 0, kResultFailed},
      {kSelectorFinishWriting, false, kSomeHandle, kResultFailed},
  };
  // clang-format on
  for (const Case& c : cases) {
    varnhost::HostSelector4 request(&log);  // any object: the check must not call it
    EXPECT_EQ(call(c.selector, c.parameter, c.withRequest ? &request : nullptr), c.expected)
        << "selector " << c.selector << (c.withRequest ? " with request" : " without request");
  }
  EXPECT_TRUE(log.calls.empty()) << log.calls.front();
}

TEST_F(Dispatch, SelectorsOneAndTwoNeedNoRequest) {
  startModule();
  EXPECT_EQ(call(varnapi::kSelector1, 0, nullptr), varnapi::kResultOk);
  EXPECT_EQ(call(varnapi::kSelectorShutDown, 0, nullptr), varnapi::kResultOk);
}

TEST_F(Dispatch, SelectorThreeTakesTheSinkAndAnswersZero) {
  varnhost::HostSelector3 request(&log);
  EXPECT_EQ(call(varnapi::kSelector3, 0, &request), varnapi::kResultOk);
  EXPECT_EQ(log.calls, (Calls{"request.getMessageSink()"}));
}

TEST_F(Dispatch, SelectorFourTakesTheSinkThenNotifiesZero) {
  varnhost::HostSelector4 request(&log);
  EXPECT_EQ(call(varnapi::kSelector4, 0, &request), varnapi::kResultNotSupported);
  EXPECT_EQ(log.calls, (Calls{"request.getMessageSink()", "request.notifyValue(0)"}));
}

TEST_F(Dispatch, TheDefaultsOfSelectorsNineAndElevenAnswerNotSupported) {
  varnhost::HostSelector3 request(&log);
  EXPECT_EQ(call(varnapi::kSelector9, kSomeHandle, &request), varnapi::kResultNotSupported);
  EXPECT_EQ(call(varnapi::kSelector11, 7, nullptr), varnapi::kResultNotSupported);
  EXPECT_TRUE(log.calls.empty()) << "selectors 9 and 11 take no sink";
}

TEST_F(Dispatch, TheSinkIsTakenFirstForEveryRequestThatHasOne) {
  // Selector 5 with a path that does not exist: whatever the operation does, the sink comes first.
  varnhost::HostMessageSink sink(&log);
  varnhost::HostOpenFile open(u"/no/such/file.wav", &log, &sink);
  call(varnapi::kSelectorOpenForReading, 0, &open);
  ASSERT_FALSE(log.calls.empty());
  EXPECT_EQ(log.calls.front(), "request.getMessageSink()");
}
