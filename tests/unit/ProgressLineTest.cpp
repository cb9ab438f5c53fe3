#include "Progress.h"

#include <gtest/gtest.h>

#include <string>

namespace varnhost {
namespace {

// The line the bar draws: the rate and the time left appear once some work is done in measurable time, and
// the finished line says how long it took.
TEST(ProgressLine, ShowsTheRateAndTheTimeLeft) {
  struct Case {
    std::uint64_t done;
    std::uint64_t total;
    double elapsed;
    std::string line;
  };
  const std::string empty(30, '.');
  // clang-format off
  const Case cases[] = {
      {0, 1000, 0.0, "tone [" + empty + "]   0%"},
      {0, 1000, 2.0, "tone [" + empty + "]   0%"},
      {250, 1000, 0.5, "tone [#######" + std::string(23, '.') + "]  25%  500 frames/s  0:02 left"},
      {3'000'000, 12'000'000, 2.0, "tone [#######" + std::string(23, '.') + "]  25%  1.5M frames/s  0:06 left"},
      {44'100, 158'804'100, 1.0, "tone [" + empty + "]   0%  44.1k frames/s  1:00:00 left"},
      {12'000'000, 12'000'000, 65.0, "tone [" + std::string(30, '#') + "] 100%  184.6k frames/s  1:05 in all"},
  };
  // clang-format on
  for (const Case& c : cases) {
    EXPECT_EQ(progressLine("tone", c.done, c.total, c.elapsed), c.line) << c.done << " of " << c.total;
  }
}

}  // namespace
}  // namespace varnhost
