#pragma once
// EBU R128 loudness through libebur128: integrated loudness and loudness range, fed block by block on a thread
// of its own (the K-weighting filter runs in order, so one thread is all it can use). Its histogram mode keeps
// the memory constant whatever the length of the file. The true peak is TruePeaks' work.
#include <cstdint>
#include <optional>
#include <vector>

#include "BlockThread.h"
#include "Ebur128State.h"

namespace varnhost {

class Loudness {
 public:
  // labels: the host channel label of each channel (0 where none), which sets each channel's weighting.
  Loudness(std::int64_t channels, std::uint32_t sampleRate, const std::vector<std::uint32_t>& labels);
  Loudness(const Loudness&) = delete;
  Loudness& operator=(const Loudness&) = delete;

  // The next frames, interleaved; copied, so the caller may reuse its buffer at once.
  void add(const float* interleaved, std::int64_t frames);
  // Waits until every frame given is measured.
  void finish() { thread_.finish(); }

  // After finish(). LUFS; nothing for a signal too short or too quiet to gate.
  std::optional<double> integrated() const;
  // After finish(). LU; nothing when there is too little to measure.
  std::optional<double> range() const;

 private:
  Ebur128State state_;
  std::int64_t channels_;
  BlockThread thread_;  // last: its jobs end (and an exception of one is dropped) before the state goes
};

}  // namespace varnhost
