#include "Loudness.h"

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

}  // namespace

Loudness::Loudness(std::int64_t channels, std::uint32_t sampleRate, const std::vector<std::uint32_t>& labels)
    : state_(makeEbur128State(channels, sampleRate, EBUR128_MODE_I | EBUR128_MODE_LRA | EBUR128_MODE_HISTOGRAM)),
      channels_(channels) {
  for (std::size_t c = 0; c < labels.size() && c < static_cast<std::size_t>(channels); ++c) {
    if (const std::optional<channel> weighting = weightingOf(labels[c])) {
      ebur128_set_channel(state_.get(), static_cast<unsigned>(c), *weighting);
    }
  }
}

void Loudness::add(const float* interleaved, std::int64_t frames) {
  const std::span<const float> block(interleaved, static_cast<std::size_t>(frames * channels_));
  thread_.give({}, block, [this, frames](const std::vector<float>& samples) {
    if (ebur128_add_frames_float(state_.get(), samples.data(), static_cast<std::size_t>(frames)) != EBUR128_SUCCESS) {
      throw std::runtime_error("libebur128 could not take the samples");
    }
  });
}

std::optional<double> Loudness::integrated() const {
  double value = 0;
  if (ebur128_loudness_global(state_.get(), &value) != EBUR128_SUCCESS || !std::isfinite(value)) return std::nullopt;
  return value;
}

std::optional<double> Loudness::range() const {
  double value = 0;
  if (ebur128_loudness_range(state_.get(), &value) != EBUR128_SUCCESS || !std::isfinite(value)) return std::nullopt;
  return value;
}

}  // namespace varnhost
