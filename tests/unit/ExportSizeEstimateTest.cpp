// The size estimate of an export, also the input of a new file's RF64 reserve decision: its value for ordinary
// exports, what it asks the host, and its answer to host numbers that would overflow or make no sense.
#include "settings/ExportSizeEstimate.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "host/HostObjects.h"

namespace varn {
namespace {

constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();

// Reports any block size, negative ones included, which the plain host object cannot.
class BlockSizeFormat : public varnhost::HostFormat {
 public:
  using varnhost::HostFormat::HostFormat;
  std::int32_t getMetadataBlockCount() override {
    varnhost::HostFormat::getMetadataBlockCount();  // logged
    return blockCount.value_or(static_cast<std::int32_t>(sizes.size()));
  }
  bool getMetadataBlockInfo(std::int32_t index, char* type, std::int64_t* size, double* placement) override {
    varnhost::HostFormat::getMetadataBlockInfo(index, type, size, placement);  // logged
    const std::int64_t reported = sizes.at(static_cast<std::size_t>(index));
    if (reported == kUndescribed) return false;
    *size = reported;
    *placement = 0.0;
    return true;
  }

  static constexpr std::int64_t kUndescribed = -2;
  std::vector<std::int64_t> sizes;
  std::optional<std::int32_t> blockCount;  // none: one per size
};

struct EstimateCase {
  const char* name;
  std::int64_t duration;
  std::int64_t channelCount;  // as the host object holds it; the host hands it out as u64
  std::uint32_t bytesPerSample;
  std::vector<std::int64_t> blockSizes;  // kUndescribed: a block the host does not describe
  std::int64_t estimate;
};

// clang-format off
const std::vector<EstimateCase> kCases = {
    {"NothingKnown", 0, 2, 2, {}, 2048},
    {"Stereo16BitSecond", 44100, 2, 2, {}, 44100 * 4 + 2048},
    {"BlocksAdded", 10, 1, 3, {100, 20}, 30 + 120 + 2048},
    {"UndescribedBlockLeftOut", 10, 1, 3, {100, BlockSizeFormat::kUndescribed, 20}, 30 + 120 + 2048},
    {"Multichannel64Bit", 48000LL * 3600 * 24, 8, 8, {}, 48000LL * 3600 * 24 * 64 + 2048},
    {"JustAboveTheReserveThreshold", 1006632960, 1, 4, {}, 4026531840LL + 2048},
    {"NegativeDurationCountsAs0", -1000, 2, 2, {10}, 10 + 2048},
    {"NegativeBlockSizeCountsAs0", 1, 1, 1, {-100, 7}, 1 + 7 + 2048},
    {"DurationProductOverflows", kMax / 2, 3, 1, {}, kMax},
    {"ChannelCountBeyondI64", 1, -1, 1, {}, kMax},
    {"ChannelCountBeyondI64NoFrames", 0, -1, 8, {}, 2048},
    {"BytesProductOverflows", kMax / 4, 1, 8, {}, kMax},
    {"BlockSumOverflows", 1, 1, 1, {kMax, kMax}, kMax},
    {"HeaderAllowanceOverflows", 0, 1, 1, {kMax - 100}, kMax},
};
// clang-format on

void PrintTo(const EstimateCase& c, std::ostream* os) { *os << c.name; }

class ExportSizeEstimate : public ::testing::TestWithParam<EstimateCase> {};

TEST_P(ExportSizeEstimate, FromHostFormat) {
  const EstimateCase& c = GetParam();
  BlockSizeFormat format;
  format.duration = c.duration;
  format.channelCount = c.channelCount;
  format.sizes = c.blockSizes;
  EXPECT_EQ(estimateExportSize(format, c.bytesPerSample), c.estimate);
}

INSTANTIATE_TEST_SUITE_P(Cases, ExportSizeEstimate, ::testing::ValuesIn(kCases),
                         [](const auto& row) { return std::string(row.param.name); });

TEST(ExportSizeEstimateCalls, AsksDurationChannelsThenEachBlock) {
  varnhost::CallLog log;
  BlockSizeFormat format(&log);
  format.duration = 5;
  format.channelCount = 2;
  format.sizes = {4, BlockSizeFormat::kUndescribed};
  EXPECT_EQ(estimateExportSize(format, 2), 20 + 4 + 2048);
  EXPECT_EQ(log.calls, (std::vector<std::string>{"format.getDuration()", "format.getChannelCount()",
                                                 "format.getMetadataBlockCount()", "format.getMetadataBlockInfo(0)",
                                                 "format.getMetadataBlockInfo(1)"}));
}

TEST(ExportSizeEstimateCalls, GivenDurationAndChannelsAsksOnlyBlocks) {
  varnhost::CallLog log;
  varnhost::HostFormat format(&log);
  format.duration = 999;  // not asked
  format.channelCount = 7;
  EXPECT_EQ(estimateExportSize(format, 3, 2, 4), 24 + 2048);
  EXPECT_EQ(log.calls, (std::vector<std::string>{"format.getMetadataBlockCount()"}));
}

TEST(ExportSizeEstimateCalls, NegativeBlockCountAsksNoBlock) {
  varnhost::CallLog log;
  BlockSizeFormat format(&log);
  format.sizes = {100};
  format.blockCount = -3;
  EXPECT_EQ(estimateExportSize(format, 0, 1, 1), 2048);
  EXPECT_EQ(log.calls, (std::vector<std::string>{"format.getMetadataBlockCount()"}));
}

}  // namespace
}  // namespace varn
