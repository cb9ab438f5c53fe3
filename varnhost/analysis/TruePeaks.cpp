#include "TruePeaks.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

namespace varnhost {

namespace {

// libebur128's interpolator: a Hann-windowed sinc of 49 taps, split into one phase an output sample, each
// coefficient below a millionth dropped; the taps of a phase in the order its sum adds them.
std::vector<std::vector<TruePeaks::Tap>> filterPhases(std::uint32_t sampleRate) {
  constexpr unsigned kTaps = 49;
  constexpr double kAlmostZero = 0.000001;
  const unsigned factor = sampleRate < 96000 ? 4 : sampleRate < 192000 ? 2 : 1;
  if (factor == 1) return {};
  std::vector<std::vector<TruePeaks::Tap>> phases(factor);
  for (unsigned j = 0; j < kTaps; ++j) {
    const double m = static_cast<double>(j) - static_cast<double>(kTaps - 1) / 2.0;
    double c = 1.0;
    if (std::fabs(m) > kAlmostZero) {
      c = std::sin(m * std::numbers::pi / factor) / (m * std::numbers::pi / factor);
    }
    c *= 0.5 * (1 - std::cos(2 * std::numbers::pi * j / (kTaps - 1)));
    if (std::fabs(c) > kAlmostZero) phases[j % factor].push_back({j / factor, c});
  }
  return phases;
}

// |x| as libebur128 takes it: a NaN never raises a peak.
inline double raised(double peak, double x) {
  const double magnitude = x > -x ? x : -x;
  return magnitude > peak ? magnitude : peak;
}

using FourDoubles = double __attribute__((vector_size(32)));
using FourFloats = float __attribute__((vector_size(16)));
using EightDoubles = double __attribute__((vector_size(64)));
using EightFloats = float __attribute__((vector_size(32)));

// The greatest magnitude of one phase's outputs 0..n-1, where output i sums taps over x[i - delay]. Each output
// is the same sum, in the same order, in double, rounded to float, as libebur128's; 2 × kLanes outputs at a time.
template <typename Doubles, typename Floats>
[[gnu::always_inline]] inline double phasePeakKernel(const double* x, std::size_t n, const TruePeaks::Tap* taps,
                                                     std::size_t count, double peak) {
  constexpr std::size_t kLanes = sizeof(Doubles) / sizeof(double);
  std::size_t i = 0;
  if (n >= 2 * kLanes) {
    Doubles peaks = Doubles{} + peak;
    for (; i + 2 * kLanes <= n; i += 2 * kLanes) {
      Doubles a = {};
      Doubles b = {};
      for (std::size_t t = 0; t < count; ++t) {
        const double* from = x + i - taps[t].delay;
        Doubles low;
        Doubles high;
        std::memcpy(&low, from, sizeof low);
        std::memcpy(&high, from + kLanes, sizeof high);
        a += low * taps[t].coefficient;
        b += high * taps[t].coefficient;
      }
      for (Doubles sum : {a, b}) {
        const Doubles rounded = __builtin_convertvector(__builtin_convertvector(sum, Floats), Doubles);
        const Doubles magnitude = rounded > -rounded ? rounded : -rounded;
        peaks = magnitude > peaks ? magnitude : peaks;
      }
    }
    for (std::size_t lane = 0; lane < kLanes; ++lane) peak = raised(peak, peaks[lane]);
  }
  for (; i < n; ++i) {
    double sum = 0.0;
    for (std::size_t t = 0; t < count; ++t) sum += x[i - taps[t].delay] * taps[t].coefficient;
    peak = raised(peak, static_cast<double>(static_cast<float>(sum)));
  }
  return peak;
}

double phasePeakPlain(const double* x, std::size_t n, const TruePeaks::Tap* taps, std::size_t count, double peak) {
  return phasePeakKernel<FourDoubles, FourFloats>(x, n, taps, count, peak);
}

// The same kernel with 256- and 512-bit registers where the processor has them. Not on Windows: GCC there does
// not align the stack for spilled registers that wide.
#if defined(__x86_64__) && !defined(_WIN32)
__attribute__((target("avx2"))) double phasePeakAvx2(const double* x, std::size_t n, const TruePeaks::Tap* taps,
                                                     std::size_t count, double peak) {
  return phasePeakKernel<FourDoubles, FourFloats>(x, n, taps, count, peak);
}

__attribute__((target("avx512f"))) double phasePeakAvx512(const double* x, std::size_t n, const TruePeaks::Tap* taps,
                                                          std::size_t count, double peak) {
  return phasePeakKernel<EightDoubles, EightFloats>(x, n, taps, count, peak);
}

using PhasePeak = double (*)(const double*, std::size_t, const TruePeaks::Tap*, std::size_t, double);
const PhasePeak kPhasePeak = __builtin_cpu_supports("avx512f") ? phasePeakAvx512
                             : __builtin_cpu_supports("avx2")  ? phasePeakAvx2
                                                               : phasePeakPlain;
#else
constexpr auto kPhasePeak = phasePeakPlain;
#endif

}  // namespace

TruePeaks::TruePeaks(std::int64_t channels, std::uint32_t sampleRate, std::int64_t countFrom)
    : channels_(channels), countFrom_(countFrom), phases_(filterPhases(sampleRate)),
      peaks_(static_cast<std::size_t>(channels), 0.0) {
  for (const auto& phase : phases_) {
    for (const Tap& tap : phase) memory_ = std::max(memory_, tap.delay);
  }
  history_.assign(static_cast<std::size_t>(channels), std::vector<double>(memory_, 0.0));
}

void TruePeaks::add(const float* interleaved, std::int64_t frames) {
  if (frames <= 0) return;
  const auto n = static_cast<std::size_t>(frames);
  const auto channels = static_cast<std::size_t>(channels_);
  // The frames before countFrom_ only prime the filter.
  const auto skip = static_cast<std::size_t>(std::clamp<std::int64_t>(countFrom_ - position_, 0, frames));
  position_ += frames;
  scratch_.resize(memory_ + n);
  for (std::size_t c = 0; c < channels; ++c) {
    std::vector<double>& history = history_[c];
    std::copy(history.begin(), history.end(), scratch_.begin());
    double* block = scratch_.data() + memory_;
    double peak = peaks_[c];
    for (std::size_t f = 0; f < n; ++f) {
      block[f] = interleaved[f * channels + c];
      if (f >= skip) peak = raised(peak, block[f]);
    }
    for (const std::vector<Tap>& phase : phases_) {
      peak = kPhasePeak(block + skip, n - skip, phase.data(), phase.size(), peak);
    }
    peaks_[c] = peak;
    std::copy(scratch_.end() - static_cast<std::ptrdiff_t>(memory_), scratch_.end(), history.begin());
  }
}

}  // namespace varnhost
