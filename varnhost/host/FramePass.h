#pragma once
// One pass over every frame of an opened file, in order, for the commands that look at the samples (stats,
// waveform). This thread asks the plug-in for one block after another (a handle serves one call at a time)
// while a JobThread turns the previous blocks into interleaved float and hands them to `visit`, so reading and
// the work on the samples overlap. Memory stays at a few blocks, whatever the length of the file.
#include <cstdint>
#include <functional>
#include <string>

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

}  // namespace varnhost
