#pragma once
// EBU R128 loudness through libebur128: integrated loudness and loudness range. Its histogram mode keeps the
// memory constant whatever the length of the file. The K-weighting filter runs in order, so one state uses one
// thread; to use several, the file is cut into parts at whole gating steps (FileParts.h), each measured by a
// state of its own, and libebur128 gates the parts' blocks together. The true peak is TruePeaks' work.
//
// A part's state reads from a few seconds before the part: those frames settle its filter and fill the window
// of its first blocks, while it counts no block (libebur128's mode says which blocks a state counts; it is
// switched for those frames), so the blocks of the parts together are the blocks of one pass over the file,
// each with its value.
#include <cstdint>
#include <optional>
#include <vector>

#include "Ebur128State.h"

namespace varnhost {

class Loudness {
 public:
  // The part from frame `countFrom` on; countFrom a multiple of gatingStep().
  // labels: the host channel label of each channel (0 where none), which sets each channel's weighting.
  Loudness(std::int64_t channels, std::uint32_t sampleRate, const std::vector<std::uint32_t>& labels,
           std::int64_t countFrom = 0);
  Loudness(const Loudness&) = delete;
  Loudness& operator=(const Loudness&) = delete;

  // The frames between parts: a whole step of both kinds of block (libebur128's 100 ms hop times 10, so the
  // short-term blocks, that far apart, start on it too).
  static std::int64_t gatingStep(std::uint32_t sampleRate);
  // The first frame a part's state reads.
  static std::int64_t firstFrameRead(std::uint32_t sampleRate, std::int64_t countFrom);

  // The next frames, interleaved, from firstFrameRead() on.
  void add(const float* interleaved, std::int64_t frames);

  // LUFS over the parts together; nothing for a signal too short or too quiet to gate.
  static std::optional<double> integrated(const std::vector<const Loudness*>& parts);
  // LU over the parts together; nothing when there is too little to measure.
  static std::optional<double> range(const std::vector<const Loudness*>& parts);

 private:
  static std::vector<ebur128_state*> statesOf(const std::vector<const Loudness*>& parts);

  Ebur128State state_;
  std::int64_t channels_;
  std::int64_t position_;      // the next frame the state reads
  std::int64_t rangeFrom_;     // from here it counts short-term blocks (the first ends a step after countFrom_)
  std::int64_t countFrom_;     // from here it counts the momentary blocks too
  std::vector<float> finite_;  // a block's samples with NaNs and infinities as silence, when it has any
};

}  // namespace varnhost
