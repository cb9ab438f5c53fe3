#pragma once
// How stats cuts a file into parts that it measures side by side, each on a thread of its own, and then as one:
// the parts start on whole gating steps of the loudness (Loudness.h), and each is read from a little before
// its start, so that its loudness state and its true-peak filter are primed as one pass would have them there.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace varnhost {

struct FilePart {
  std::int64_t readFrom = 0;   // the first frame the part's measures read
  std::int64_t countFrom = 0;  // the first frame that counts for the part
  std::int64_t end = 0;        // one past its last frame
};

// The parts for a machine's cores: one a core, at most 16, each at least half a minute long, and few enough that
// the loudness states' windows (3 seconds of every channel in double each) stay within 256 MiB together.
std::size_t partsForCores(std::int64_t frames, std::uint32_t sampleRate, std::int64_t channels, unsigned cores);

// `count` parts (fewer when the file has fewer gating steps), as even as whole steps allow; the last ends with
// the file. No part for a file without frames.
std::vector<FilePart> cutIntoParts(std::int64_t frames, std::uint32_t sampleRate, std::size_t count);

}  // namespace varnhost
