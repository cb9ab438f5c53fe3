#pragma once
// The true peak of each channel: the greatest magnitude of the signal oversampled 4× (2× from 96 kHz; from
// 192 kHz the samples themselves), with the filter libebur128 uses, coefficient for coefficient and sum for sum,
// so the values are the ones its true-peak mode gives. Written here because libebur128's filter loops over one
// sample of one channel at a time and cost stats several times what all its other measures did; this one works
// a channel at a time on several outputs at once.
//
// A stream may start anywhere in the file: the frames before `countFrom` only prime the filter (it remembers a
// dozen frames), so parts of a file measured apart give the values of one pass. Memory: a block's frames of
// one channel.
#include <cstdint>
#include <vector>

namespace varnhost {

class TruePeaks {
 public:
  // countFrom: the first frame of the stream whose values count.
  TruePeaks(std::int64_t channels, std::uint32_t sampleRate, std::int64_t countFrom = 0);

  // The stream's next frames, interleaved.
  void add(const float* interleaved, std::int64_t frames);
  // The linear true peak of each channel so far.
  const std::vector<double>& peaks() const { return peaks_; }

  // One tap of a phase of the filter: the coefficient of the sample `delay` frames back.
  struct Tap {
    std::size_t delay;
    double coefficient;
  };

 private:
  std::int64_t channels_;
  std::int64_t position_ = 0;  // frames of the stream so far
  std::int64_t countFrom_;
  std::vector<std::vector<Tap>> phases_;      // empty: no oversampling
  std::size_t memory_ = 0;                    // frames the filter remembers: the greatest delay
  std::vector<std::vector<double>> history_;  // each channel's last memory_ frames, oldest first
  std::vector<double> scratch_;               // one channel's history and block
  std::vector<double> peaks_;
};

}  // namespace varnhost
