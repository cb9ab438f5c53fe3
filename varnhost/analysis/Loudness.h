#pragma once
// EBU R128 loudness through libebur128: integrated loudness, loudness range and true peak, fed block by block.
// Its histogram mode keeps the memory constant whatever the length of the file.
#include <ebur128.h>

#include <cstdint>
#include <optional>
#include <vector>

namespace varnhost {

class Loudness {
 public:
  // labels: the host channel label of each channel (0 where none), which sets each channel's weighting.
  Loudness(std::int64_t channels, std::uint32_t sampleRate, const std::vector<std::uint32_t>& labels);
  ~Loudness();
  Loudness(const Loudness&) = delete;
  Loudness& operator=(const Loudness&) = delete;

  void add(const float* interleaved, std::int64_t frames);

  // LUFS; nothing for a signal too short or too quiet to gate.
  std::optional<double> integrated() const;
  // LU; nothing when there is too little to measure.
  std::optional<double> range() const;
  // Linear, of 4× oversampled samples (libebur128 oversamples less at 96 kHz and above, where it needs less).
  double truePeak(std::int64_t channel) const;

 private:
  ebur128_state* state_;
};

}  // namespace varnhost
