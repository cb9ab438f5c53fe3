#pragma once
// The least and greatest sample of each channel in each column of a picture, gathered block by block in one
// pass: frame f falls in column f · width / frames. Memory: two floats a column a channel.
#include <cstdint>
#include <optional>
#include <vector>

namespace varnhost {

struct SampleRange {
  float min = 0;
  float max = 0;
};

class PeakColumns {
 public:
  PeakColumns(std::int64_t channels, std::int64_t frames, std::int32_t width);

  // The frames from firstFrame, interleaved; blocks come in order.
  void add(const float* interleaved, std::int64_t firstFrame, std::int64_t frames);

  std::int64_t channels() const { return channels_; }
  std::int32_t width() const { return width_; }
  // Nothing for a column no frame falls in (a file of fewer frames than columns).
  std::optional<SampleRange> range(std::int64_t channel, std::int32_t column) const;

 private:
  std::int32_t columnOf(std::int64_t frame) const;
  std::int64_t firstFrameOf(std::int32_t column) const;

  std::int64_t channels_;
  std::int64_t frames_;
  std::int32_t width_;
  std::vector<SampleRange> ranges_;  // column-major: channels_ ranges a column
  std::vector<bool> filled_;         // a column has a range once a frame fell in it
};

}  // namespace varnhost
