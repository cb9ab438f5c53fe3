// libebur128 as built for Windows measures what it measures on Linux: EBU's reference tone, a 1 kHz sine at
// -23 dBFS on both channels, is -23 LUFS, and silence has no loudness at all.
#include <ebur128.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <limits>
#include <memory>
#include <numbers>
#include <stdexcept>
#include <vector>

namespace varntest {
namespace {

// Generates a 1 kHz sine in memory, hands it to libebur128 in one call and compares the integrated
// loudness and sample peak with known values. A library error becomes an exception, so a test
// never compares numbers that were not measured.
constexpr unsigned kRate = 48000;
constexpr std::size_t kChannels = 2;

struct Measured {
  double loudness;
  double peak;
};

Measured measure(double amplitude, std::size_t seconds) {
  auto destroy = [](ebur128_state* state) { ebur128_destroy(&state); };
  const std::unique_ptr<ebur128_state, decltype(destroy)> state(
      ebur128_init(kChannels, kRate, EBUR128_MODE_I | EBUR128_MODE_SAMPLE_PEAK), destroy);
  if (!state) throw std::runtime_error("ebur128_init failed");
  const std::size_t frames = kRate * seconds;
  std::vector<double> samples(frames * kChannels);
  for (std::size_t i = 0; i < frames; ++i) {
    const double value = amplitude * std::sin(2 * std::numbers::pi * 1000 * static_cast<double>(i) / kRate);
    // Samples are interleaved, and both channels get the same value.
    for (std::size_t c = 0; c < kChannels; ++c) samples[i * kChannels + c] = value;
  }
  if (ebur128_add_frames_double(state.get(), samples.data(), frames) != EBUR128_SUCCESS) {
    throw std::runtime_error("ebur128_add_frames_double failed");
  }
  Measured measured{};
  if (ebur128_loudness_global(state.get(), &measured.loudness) != EBUR128_SUCCESS ||
      ebur128_sample_peak(state.get(), 0, &measured.peak) != EBUR128_SUCCESS) {
    throw std::runtime_error("ebur128 gave no result");
  }
  return measured;
}

TEST(LoudnessLibrary, MeasuresTheReferenceToneAtItsLevel) {
  // About 0.0708 of full scale. A sine's mean power lies 3 dB below its peak, and summing two
  // equal channels adds those 3 dB back.
  const double amplitude = std::pow(10.0, -23.0 / 20);
  const Measured measured = measure(amplitude, 5);
  EXPECT_NEAR(measured.loudness, -23.0, 0.1);
  // 48 samples make one cycle, so sample 12 falls on the crest.
  EXPECT_NEAR(measured.peak, amplitude, 1e-4);
}

TEST(LoudnessLibrary, GatesSilenceToNoLoudness) {
  const Measured measured = measure(0, 1);
  // Compared exactly, because the difference of two infinities is not a number.
  EXPECT_EQ(measured.loudness, -std::numeric_limits<double>::infinity());
  EXPECT_EQ(measured.peak, 0.0);
}

}  // namespace
}  // namespace varntest
