#pragma once
// The true peak of each channel (libebur128's 4× oversampling filter), worked out on several threads, since
// it costs several times what the rest of stats does. Each block goes to one worker together with the frames
// just before it, which the worker feeds first to prime its filter; only the block's own values count. So every
// value is the one a single pass would give, whatever worker got the block. Memory: a few blocks a worker.
#include <cstdint>
#include <memory>
#include <vector>

#include "BlockThread.h"
#include "Ebur128State.h"

namespace varnhost {

class TruePeaks {
 public:
  TruePeaks(std::int64_t channels, std::uint32_t sampleRate, std::size_t workers);
  ~TruePeaks();
  TruePeaks(const TruePeaks&) = delete;
  TruePeaks& operator=(const TruePeaks&) = delete;

  // The next frames of the file, interleaved; copied, so the caller may reuse its buffer at once.
  void add(const float* interleaved, std::int64_t frames);
  // Waits for the workers; the linear true peak of each channel.
  std::vector<double> finish();

 private:
  struct Worker;

  std::int64_t channels_;
  std::vector<float> history_;  // the last frames given, which prime the filter for the next block
  std::size_t next_ = 0;
  std::vector<std::unique_ptr<Worker>> workers_;
};

}  // namespace varnhost
