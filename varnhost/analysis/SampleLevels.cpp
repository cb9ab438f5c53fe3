/*
 * Keeps running sums and extremes from which peak, RMS and DC offset are derived on demand.
 * Blocks, parts and channels are all combined by ChannelLevels::merge, so the same rules for empty
 * levels hold throughout.
 */
#include "SampleLevels.h"

#include <algorithm>
#include <cmath>

namespace varnhost {

double ChannelLevels::peak() const { return samples == 0 ? 0.0 : std::max(std::fabs(min), std::fabs(max)); }

double ChannelLevels::rms() const {
  return samples == 0 ? 0.0 : std::sqrt(sumOfSquares / static_cast<double>(samples));
}

double ChannelLevels::dcOffset() const { return samples == 0 ? 0.0 : sum / static_cast<double>(samples); }

void ChannelLevels::merge(const ChannelLevels& other) {
  // Empty levels hold placeholder zeros: merged into a range of 0.2 to 0.5, they would pull the
  // minimum to 0.
  if (other.samples == 0) return;
  min = samples == 0 ? other.min : std::min(min, other.min);
  max = samples == 0 ? other.max : std::max(max, other.max);
  samples += other.samples;
  sum += other.sum;
  sumOfSquares += other.sumOfSquares;
  clipped += other.clipped;
}

void SampleLevels::add(const float* interleaved, std::int64_t frames) {
  if (frames <= 0) return;
  const std::size_t count = channels_.size();
  for (std::size_t c = 0; c < count; ++c) {
    // One channel at a time, in a block's own sums, so the loop stays simple for the compiler.
    ChannelLevels block;
    block.samples = static_cast<std::uint64_t>(frames);
    // The block's samples count is already above 0, so its extremes must come from a real sample.
    block.min = block.max = interleaved[c];
    for (std::int64_t f = 0; f < frames; ++f) {
      const float x = interleaved[static_cast<std::size_t>(f) * count + c];
      block.min = std::min(block.min, x);
      block.max = std::max(block.max, x);
      block.sum += x;
      // Widening before the multiplication keeps the square from being rounded to float.
      block.sumOfSquares += static_cast<double>(x) * x;
      block.clipped += std::fabs(x) >= 1.0f ? 1 : 0;
    }
    channels_[c].merge(block);
  }
}

void SampleLevels::merge(const SampleLevels& other) {
  for (std::size_t c = 0; c < channels_.size() && c < other.channels_.size(); ++c)
    channels_[c].merge(other.channels_[c]);
}

// Sums are merged, not results: equally long channels with RMS 1 and 0 give √0.5, about 0.707, not
// 0.5.
ChannelLevels SampleLevels::overall() const {
  ChannelLevels all;
  for (const ChannelLevels& channel : channels_) all.merge(channel);
  return all;
}

std::optional<double> decibels(double linear) {
  if (linear <= 0) return std::nullopt;
  // Half of full scale, 0.5, gives about −6.02 dB.
  return 20.0 * std::log10(linear);
}

}  // namespace varnhost
