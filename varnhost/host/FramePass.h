#pragma once
// Passes over the frames of an opened file, in order, for the commands that look at the samples (stats,
// waveform). This thread asks the plug-in for one block after another (a handle serves one call at a time)
// while JobThreads turn the previous blocks into interleaved float and hand them to `visit`, so reading and the
// work on the samples overlap. Memory stays at a few blocks a thread, whatever the length of the file.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "OpenedFile.h"

namespace varnhost {

// Frames a block holds: about 1 MiB of float.
inline constexpr std::int64_t kPassBlockSamples = std::int64_t{1} << 18;

// `visit` gets each block once, in order: its interleaved floats and its frame count. Returns 0, or the first
// failing plug-in result (`failedRange` then names the frames that failed). An exception from `visit` comes back
// from here. `progressLabel` names the progress bar (drawn only on a terminal).
std::int32_t passOverFrames(OpenedFile& file, const std::string& progressLabel,
                            const std::function<void(const float* samples, std::int64_t frames)>& visit,
                            std::string& failedRange);

// Frames first..end-1 of a file.
struct FrameRange {
  std::int64_t first = 0;
  std::int64_t end = 0;
};

// The frames of several ranges, read one block of each range in turn, so that the work on them runs side by
// side on `threads` JobThreads: range r's blocks reach `visit` in order, all on thread r % threads, with the
// range's index and the block's first frame. Results and exceptions as passOverFrames'.
using RangeVisit =
    std::function<void(std::size_t range, std::int64_t firstFrame, const float* samples, std::int64_t frames)>;
std::int32_t passOverRanges(OpenedFile& file, const std::string& progressLabel, const std::vector<FrameRange>& ranges,
                            std::size_t threads, std::int64_t blockSamples, const RangeVisit& visit,
                            std::string& failedRange);

}  // namespace varnhost
