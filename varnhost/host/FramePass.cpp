#include "FramePass.h"

#include <algorithm>
#include <array>
#include <vector>

#include "JobThread.h"
#include "Progress.h"

namespace varnhost {

namespace {

// The JobThread holds at most this many blocks; the buffers go round in a ring one longer (JobThread.h).
constexpr std::size_t kDepth = 3;
constexpr std::size_t kRing = kDepth + 1;

}  // namespace

std::int32_t passOverFrames(OpenedFile& file, const std::string& progressLabel,
                            const std::function<void(const float* samples, std::int64_t frames)>& visit,
                            std::string& failedRange) {
  const std::int64_t channels = file.channels();
  const std::int64_t frames = file.frames();
  if (channels < 1 || frames <= 0) return 0;
  const std::int64_t blockFrames = std::max<std::int64_t>(1, kPassBlockSamples / channels);
  std::array<FetchedFrames, kRing> fetched;
  std::array<std::vector<float>, kRing> samples;
  for (auto& buffer : samples) buffer.resize(static_cast<std::size_t>(std::min(blockFrames, frames) * channels));
  // Declared after the buffers, so that every job has finished before a buffer goes.
  JobThread worker(kDepth);
  Progress progress(progressLabel, static_cast<std::uint64_t>(frames));
  for (std::int64_t done = 0, block = 0; done < frames; ++block) {
    const std::int64_t n = std::min(blockFrames, frames - done);
    const auto slot = static_cast<std::size_t>(block) % kRing;
    if (const std::int32_t result = file.fetchFrames(done, n, fetched[slot]); result != 0) {
      failedRange = "frames " + std::to_string(done) + " to " + std::to_string(done + n);
      return result;
    }
    worker.give([&fetched, &samples, &visit, slot, n] {
      fetched[slot].toInterleaved(samples[slot].data());
      visit(samples[slot].data(), n);
    });
    done += n;
    progress.update(static_cast<std::uint64_t>(done));
  }
  worker.finish();
  progress.finish();
  return 0;
}

}  // namespace varnhost
