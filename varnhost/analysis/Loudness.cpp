#include "Loudness.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <stdexcept>

#include "VarnValues.h"

namespace varnhost {

namespace {

// The weighting R128 gives a speaker: front ones 1, surrounds 1.41, the LFE none; channels without a known
// label keep libebur128's default for their position.
std::optional<channel> weightingOf(std::uint32_t label) {
  switch (label) {
    case varnapi::kLabelFrontLeft: return EBUR128_LEFT;
    case varnapi::kLabelFrontRight: return EBUR128_RIGHT;
    case varnapi::kLabelFrontCenter: return EBUR128_CENTER;
    case varnapi::kLabelLowFrequency: return EBUR128_UNUSED;
    case varnapi::kLabelBackLeft:
    case varnapi::kLabelSideLeft: return EBUR128_LEFT_SURROUND;
    case varnapi::kLabelBackRight:
    case varnapi::kLabelSideRight: return EBUR128_RIGHT_SURROUND;
    default: return std::nullopt;
  }
}

// What a state counts. libebur128 reads the mode on every call: with only the short-term window's bits it
// filters and fills its window but counts nothing; with the loudness range's it counts the short-term blocks;
// with all of them the momentary blocks too. Histogram mode is fixed when the state is made.
constexpr int kFilterOnly = EBUR128_MODE_S | EBUR128_MODE_HISTOGRAM;
constexpr int kShortTermBlocks = EBUR128_MODE_LRA | EBUR128_MODE_HISTOGRAM;
constexpr int kAllBlocks = EBUR128_MODE_I | EBUR128_MODE_LRA | EBUR128_MODE_HISTOGRAM;

// libebur128's gating hop: 100 ms, rounded as it rounds it.
std::int64_t hopFrames(std::uint32_t sampleRate) { return (std::int64_t{sampleRate} + 5) / 10; }

// A state counts its first short-term block 30 hops after it starts counting them, then one every 10 hops; one
// pass's end at 30, 40, ... hops. A part's state starts counting them 20 hops before the part, so that its first
// ends 10 hops into the part, where the part before stopped.
constexpr std::int64_t kShortTermLeadHops = 20;
// Frames the filter settles over before the first block a part counts reads them: a second, in which the
// filter's memory of what came before (its slowest pole, at 38 Hz) falls far below a double's precision.
constexpr std::int64_t kSettleHops = 10;

// True when no sample is a NaN or an infinity (all exponent bits set); a plain loop the compiler vectorises.
bool allFinite(const float* samples, std::size_t count) {
  std::uint32_t nonFinite = 0;
  for (std::size_t i = 0; i < count; ++i) {
    nonFinite |= (std::bit_cast<std::uint32_t>(samples[i]) & 0x7f800000u) == 0x7f800000u;
  }
  return nonFinite == 0;
}

}  // namespace

std::int64_t Loudness::gatingStep(std::uint32_t sampleRate) { return 10 * hopFrames(sampleRate); }

std::int64_t Loudness::firstFrameRead(std::uint32_t sampleRate, std::int64_t countFrom) {
  return std::max<std::int64_t>(0, countFrom - (kShortTermLeadHops + kSettleHops) * hopFrames(sampleRate));
}

Loudness::Loudness(std::int64_t channels, std::uint32_t sampleRate, const std::vector<std::uint32_t>& labels,
                   std::int64_t countFrom)
    : state_(makeEbur128State(channels, sampleRate, kAllBlocks)), channels_(channels),
      position_(firstFrameRead(sampleRate, countFrom)),
      rangeFrom_(std::max(position_, countFrom - kShortTermLeadHops * hopFrames(sampleRate))), countFrom_(countFrom) {
  for (std::size_t c = 0; c < labels.size() && c < static_cast<std::size_t>(channels); ++c) {
    if (const std::optional<channel> weighting = weightingOf(labels[c])) {
      ebur128_set_channel(state_.get(), static_cast<unsigned>(c), *weighting);
    }
  }
}

void Loudness::add(const float* interleaved, std::int64_t frames) {
  // A NaN or an infinity would stay in the K-weighting filter's memory from that sample on, losing the rest of
  // the part's loudness, and so making the loudness depend on where the file was cut: it is measured as silence.
  const std::size_t count = static_cast<std::size_t>(frames * channels_);
  if (!allFinite(interleaved, count)) {
    finite_.assign(interleaved, interleaved + count);
    for (float& sample : finite_) sample = std::isfinite(sample) ? sample : 0.0f;
    interleaved = finite_.data();
  }
  while (frames > 0) {
    // The frames up to the next change of what the state counts, in the mode for them.
    std::int64_t n = frames;
    if (position_ < rangeFrom_) {
      n = std::min(n, rangeFrom_ - position_);
      state_->mode = kFilterOnly;
    } else if (position_ < countFrom_) {
      n = std::min(n, countFrom_ - position_);
      state_->mode = kShortTermBlocks;
    }
    const int added = ebur128_add_frames_float(state_.get(), interleaved, static_cast<std::size_t>(n));
    state_->mode = kAllBlocks;
    if (added != EBUR128_SUCCESS) throw std::runtime_error("libebur128 could not take the samples");
    interleaved += n * channels_;
    frames -= n;
    position_ += n;
  }
}

std::vector<ebur128_state*> Loudness::statesOf(const std::vector<const Loudness*>& parts) {
  std::vector<ebur128_state*> states;
  for (const Loudness* part : parts) states.push_back(part->state_.get());
  return states;
}

std::optional<double> Loudness::integrated(const std::vector<const Loudness*>& parts) {
  std::vector<ebur128_state*> states = statesOf(parts);
  double value = 0;
  if (ebur128_loudness_global_multiple(states.data(), states.size(), &value) != EBUR128_SUCCESS ||
      !std::isfinite(value)) {
    return std::nullopt;
  }
  return value;
}

std::optional<double> Loudness::range(const std::vector<const Loudness*>& parts) {
  std::vector<ebur128_state*> states = statesOf(parts);
  double value = 0;
  if (ebur128_loudness_range_multiple(states.data(), states.size(), &value) != EBUR128_SUCCESS ||
      !std::isfinite(value)) {
    return std::nullopt;
  }
  return value;
}

}  // namespace varnhost
