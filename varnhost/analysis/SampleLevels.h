#pragma once
// The levels of each channel, gathered block by block in one pass: extremes, peak, RMS, DC offset, and the
// samples at or beyond full scale. Constant memory: a few numbers a channel.
#include <cstdint>
#include <optional>
#include <vector>

namespace varnhost {

struct ChannelLevels {
  std::uint64_t samples = 0;
  float min = 0;  // meaningful once samples > 0
  float max = 0;
  double sum = 0;
  double sumOfSquares = 0;
  std::uint64_t clipped = 0;  // |x| >= 1.0

  double peak() const;
  double rms() const;
  double dcOffset() const;
  void merge(const ChannelLevels& other);
};

class SampleLevels {
 public:
  explicit SampleLevels(std::int64_t channels) : channels_(static_cast<std::size_t>(channels)) {}

  void add(const float* interleaved, std::int64_t frames);
  // Takes in the levels of other frames of the same channels.
  void merge(const SampleLevels& other);
  const std::vector<ChannelLevels>& channels() const { return channels_; }
  // Every channel's samples as one.
  ChannelLevels overall() const;

 private:
  std::vector<ChannelLevels> channels_;
};

// 20·log10(x); nothing for 0 (minus infinity has no JSON).
std::optional<double> decibels(double linear);

}  // namespace varnhost
