#pragma once
// A JobThread for work on blocks of samples that a pass hands on (stats' loudness and true peak): each block
// given is copied into the next buffer of a ring of its own, so the caller reuses its buffer at once while the
// job works on the copy. Memory: a ring of a few blocks.
#include <array>
#include <functional>
#include <span>
#include <vector>

#include "host/JobThread.h"

namespace varnhost {

class BlockThread {
 public:
  // Copies `before` and then `block` into one buffer and runs `job` on it on this thread; blocks while the
  // thread is kDepth jobs behind.
  void give(std::span<const float> before, std::span<const float> block,
            std::function<void(const std::vector<float>& samples)> job);
  // Waits until every job has run; the first exception of a job comes back here.
  void finish() { thread_.finish(); }

 private:
  static constexpr std::size_t kDepth = 2;
  // One longer than the depth: a buffer comes round again only after its job has run (JobThread.h).
  std::array<std::vector<float>, kDepth + 1> buffers_;
  std::size_t next_ = 0;
  JobThread thread_{kDepth};  // last: its jobs end before the buffers go
};

}  // namespace varnhost
