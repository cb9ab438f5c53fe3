#include "TruePeaks.h"

#include <algorithm>

namespace varnhost {

namespace {

// More frames than the oversampling filter remembers (libebur128's holds 12 a phase at 4×).
constexpr std::size_t kHistoryFrames = 64;

}  // namespace

struct TruePeaks::Worker {
  Ebur128State state;
  std::vector<double> peaks;
  BlockThread thread;  // last: its jobs end (and an exception of one is dropped) before the state goes

  Worker(std::int64_t channels, std::uint32_t sampleRate)
      : state(makeEbur128State(channels, sampleRate, EBUR128_MODE_TRUE_PEAK)),
        peaks(static_cast<std::size_t>(channels), 0.0) {}

  // Runs on the worker's thread: the history primes the filter, the block's values count.
  void measure(const std::vector<float>& buffer, std::size_t historyFrames, std::size_t frames) {
    const std::size_t channels = peaks.size();
    if (historyFrames > 0) ebur128_add_frames_float(state.get(), buffer.data(), historyFrames);
    ebur128_add_frames_float(state.get(), buffer.data() + historyFrames * channels, frames);
    for (std::size_t c = 0; c < channels; ++c) {
      double peak = 0;
      ebur128_prev_true_peak(state.get(), static_cast<unsigned>(c), &peak);
      peaks[c] = std::max(peaks[c], peak);
    }
  }
};

TruePeaks::TruePeaks(std::int64_t channels, std::uint32_t sampleRate, std::size_t workers) : channels_(channels) {
  for (std::size_t i = 0; i < std::max<std::size_t>(1, workers); ++i) {
    workers_.push_back(std::make_unique<Worker>(channels, sampleRate));
  }
}

TruePeaks::~TruePeaks() = default;

void TruePeaks::add(const float* interleaved, std::int64_t frames) {
  if (frames <= 0) return;
  const auto channels = static_cast<std::size_t>(channels_);
  const std::span<const float> block(interleaved, static_cast<std::size_t>(frames) * channels);
  Worker& worker = *workers_[next_++ % workers_.size()];
  const std::size_t historyFrames = history_.size() / channels;
  worker.thread.give(history_, block, [&worker, historyFrames, frames](const std::vector<float>& samples) {
    worker.measure(samples, historyFrames, static_cast<std::size_t>(frames));
  });
  // The last frames so far, from this block and, when it is short, the history before it.
  const std::size_t keep = kHistoryFrames * channels;
  if (block.size() >= keep) {
    history_.assign(block.end() - static_cast<std::ptrdiff_t>(keep), block.end());
  } else {
    history_.insert(history_.end(), block.begin(), block.end());
    if (history_.size() > keep) history_.erase(history_.begin(), history_.end() - static_cast<std::ptrdiff_t>(keep));
  }
}

std::vector<double> TruePeaks::finish() {
  std::vector<double> peaks(static_cast<std::size_t>(channels_), 0.0);
  for (const auto& worker : workers_) {
    worker->thread.finish();
    for (std::size_t c = 0; c < peaks.size(); ++c) peaks[c] = std::max(peaks[c], worker->peaks[c]);
  }
  return peaks;
}

}  // namespace varnhost
