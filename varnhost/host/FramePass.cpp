/*
 * Reads frames on the calling thread and passes them to worker threads, which convert them to
 * interleaved float and call visit. Each round takes one block from each unfinished range; range r
 * stays with one thread, r % pool size, which keeps its blocks in order. A slot of that thread's
 * ring is filled by the fetch, belongs to the job until it ends, and is reused four blocks later.
 */
#include "FramePass.h"

#include <algorithm>
#include <array>
#include <memory>
#include <vector>

#include "JobThread.h"
#include "Progress.h"

namespace varnhost {

namespace {

// A JobThread holds at most this many blocks; its buffers go round in a ring one longer (JobThread.h).
constexpr std::size_t kDepth = 3;
// When block 4 is to be fetched, blocks 1 to 3 may still be held, so block 0 has finished and its
// slot can be overwritten.
constexpr std::size_t kRing = kDepth + 1;

// One thread of a pass with the ring of blocks it works on. Declared buffers first, so that every job has
// finished before a buffer goes.
struct PassThread {
  std::array<FetchedFrames, kRing> fetched;
  std::array<std::vector<float>, kRing> samples;
  std::size_t next = 0;
  JobThread jobs{kDepth};
};

std::uint64_t framesIn(const std::vector<FrameRange>& ranges) {
  std::uint64_t total = 0;
  for (const FrameRange& range : ranges) {
    // A reversed range counts as 0, as the pass skips it; cast unclamped, its negative length
    // would wrap to a huge number.
    total += static_cast<std::uint64_t>(std::max<std::int64_t>(0, range.end - range.first));
  }
  return total;
}

}  // namespace

std::int32_t passOverRanges(OpenedFile& file, const std::string& progressLabel, const std::vector<FrameRange>& ranges,
                            std::size_t threads, std::int64_t blockSamples, const RangeVisit& visit,
                            std::string& failedRange) {
  const std::int64_t channels = file.channels();
  if (channels < 1 || ranges.empty()) return 0;
  // 262144 samples at 2 channels make 131072 frames; the floor of 1 keeps the pass moving when
  // channels outnumber blockSamples.
  const std::int64_t blockFrames = std::max<std::int64_t>(1, blockSamples / channels);
  std::vector<std::unique_ptr<PassThread>> pool;
  for (std::size_t t = 0; t < std::clamp<std::size_t>(threads, 1, ranges.size()); ++t) {
    pool.push_back(std::make_unique<PassThread>());
  }
  std::vector<std::int64_t> next;
  for (const FrameRange& range : ranges) next.push_back(range.first);
  Progress progress(progressLabel, framesIn(ranges));
  std::uint64_t done = 0;
  for (bool more = true; more;) {
    more = false;
    for (std::size_t r = 0; r < ranges.size(); ++r) {
      const std::int64_t first = next[r];
      const std::int64_t n = std::min(blockFrames, ranges[r].end - first);
      if (n <= 0) continue;
      PassThread& thread = *pool[r % pool.size()];
      const std::size_t slot = thread.next++ % kRing;
      if (const std::int32_t result = file.fetchFrames(first, n, thread.fetched[slot]); result != 0) {
        failedRange = "frames " + std::to_string(first) + " to " + std::to_string(first + n);
        return result;
      }
      // The loop's numbers are copied because they may change before the job runs. The references
      // hold because pool, and the jobs with it, is destroyed before this function returns.
      thread.jobs.give([&thread, &visit, slot, r, first, n, channels] {
        std::vector<float>& samples = thread.samples[slot];
        samples.resize(static_cast<std::size_t>(n * channels));
        thread.fetched[slot].toInterleaved(samples.data());
        visit(r, first, samples.data(), n);
      });
      next[r] = first + n;
      more = more || next[r] < ranges[r].end;
      done += static_cast<std::uint64_t>(n);
      progress.update(done);
    }
  }
  // Success is returned only after finish() on each thread; a failed fetch leaves the remaining
  // jobs to the destructors.
  for (const auto& thread : pool) thread->jobs.finish();
  progress.finish();
  return 0;
}

std::int32_t passOverFrames(OpenedFile& file, const std::string& progressLabel,
                            const std::function<void(const float* samples, std::int64_t frames)>& visit,
                            std::string& failedRange) {
  if (file.frames() <= 0) return 0;
  return passOverRanges(
      file, progressLabel, {{0, file.frames()}}, 1, kPassBlockSamples,
      [&visit](std::size_t, std::int64_t, const float* samples, std::int64_t frames) { visit(samples, frames); },
      failedRange);
}

}  // namespace varnhost
