/*
 * Joins both spans in one ring buffer and queues a job that refers to it.
 */
#include "BlockThread.h"

namespace varnhost {

void BlockThread::give(std::span<const float> before, std::span<const float> block,
                       std::function<void(const std::vector<float>& samples)> job) {
  // With three buffers the calls use 0, 1, 2, then 0 again.
  std::vector<float>& buffer = buffers_[next_++ % buffers_.size()];
  buffer.assign(before.begin(), before.end());
  buffer.insert(buffer.end(), block.begin(), block.end());
  thread_.give([&buffer, job = std::move(job)] { job(buffer); });
}

}  // namespace varnhost
