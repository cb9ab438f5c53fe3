/*
 * Reduces interleaved samples to a minimum and maximum for each channel and column. add splits a
 * block into runs of frames that share a column, so the column is worked out once a run, and a
 * column cut by a block's end goes on in the next block. columnOf and firstFrameOf must stay exact
 * inverses, or runs would cross column borders.
 */
#include "PeakColumns.h"

#include <algorithm>

namespace varnhost {

namespace {

// frames · width may pass 2^64 for the longest files a header can claim.
__extension__ typedef unsigned __int128 Wide;

}  // namespace

PeakColumns::PeakColumns(std::int64_t channels, std::int64_t frames, std::int32_t width)
    : channels_(channels), frames_(frames), width_(width), ranges_(static_cast<std::size_t>(channels * width)),
      filled_(static_cast<std::size_t>(width), false) {}

// The frame must be below frames_, or the column lands past the last one.
std::int32_t PeakColumns::columnOf(std::int64_t frame) const {
  return static_cast<std::int32_t>(static_cast<Wide>(frame) * static_cast<unsigned>(width_) /
                                   static_cast<std::uint64_t>(frames_));
}

// The first frame f with columnOf(f) == column: ⌈column · frames / width⌉.
std::int64_t PeakColumns::firstFrameOf(std::int32_t column) const {
  // Adding width − 1 rounds up: with 10 frames in 4 columns, column 1 starts at (10 + 3) / 4 = 3,
  // and columnOf(3) = 12 / 10 = 1.
  const auto product = static_cast<Wide>(column) * static_cast<std::uint64_t>(frames_);
  return static_cast<std::int64_t>((product + static_cast<unsigned>(width_) - 1) / static_cast<unsigned>(width_));
}

void PeakColumns::add(const float* interleaved, std::int64_t firstFrame, std::int64_t frames) {
  const std::int64_t end = firstFrame + frames;
  for (std::int64_t f = firstFrame; f < end;) {
    const std::int32_t column = columnOf(f);
    const std::int64_t stop = std::min(end, firstFrameOf(column + 1));
    SampleRange* ranges = &ranges_[static_cast<std::size_t>(column * channels_)];
    const float* first = interleaved + (f - firstFrame) * channels_;
    // Starting from a real sample, not 0, keeps a column whose samples are all positive from
    // showing a minimum of 0.
    if (!filled_[static_cast<std::size_t>(column)]) {
      for (std::int64_t c = 0; c < channels_; ++c) ranges[c] = {first[c], first[c]};
      filled_[static_cast<std::size_t>(column)] = true;
    }
    for (std::int64_t c = 0; c < channels_; ++c) {
      SampleRange range = ranges[c];
      for (const float* x = first + c; x < first + (stop - f) * channels_; x += channels_) {
        range.min = std::min(range.min, *x);
        range.max = std::max(range.max, *x);
      }
      ranges[c] = range;
    }
    f = stop;
  }
}

std::optional<SampleRange> PeakColumns::range(std::int64_t channel, std::int32_t column) const {
  // With 2 frames in 4 columns only 0 and 2 are filled.
  if (!filled_[static_cast<std::size_t>(column)]) return std::nullopt;
  return ranges_[static_cast<std::size_t>(column * channels_ + channel)];
}

}  // namespace varnhost
