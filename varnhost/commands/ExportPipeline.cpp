/*
 * Cuts a feed into blocks, prepares them ahead on a worker thread and hands them out in order. A
 * block's index modulo kExportSlots picks its slot; two blocks are scheduled at the start, and
 * each full block taken by next() schedules one more.
 */
#include "ExportPipeline.h"

#include <algorithm>
#include <memory>
#include <stdexcept>
#include <utility>

namespace varnhost {

BlockPipeline::BlockPipeline(const ExportFeed& feed, std::uint64_t frames, std::uint64_t framesPerBlock,
                             std::string source)
    : feed_(feed), frames_(frames), step_(framesPerBlock), source_(std::move(source)) {
  while (scheduled_ + 1 < kExportSlots && exists(scheduled_)) schedule(scheduled_);
}

bool BlockPipeline::exists(std::uint64_t index) const {
  // Rounds up: 10 frames in steps of 4 make 3 blocks.
  return frames_ == kUnknownFrames || index < (frames_ + step_ - 1) / step_;
}

std::uint64_t BlockPipeline::framesOf(std::uint64_t index) const {
  // The last block takes the rest, 10 - 2 * 4 = 2 frames. The index must exist, or the unsigned
  // subtraction wraps.
  return frames_ == kUnknownFrames ? step_ : std::min(step_, frames_ - index * step_);
}

void BlockPipeline::schedule(std::uint64_t index) {
  // Block 3 reuses slot 0 when block 1 is taken, after block 0 was written.
  const std::size_t slot = index % kExportSlots;
  const std::uint64_t first = index * step_;
  const std::uint64_t count = framesOf(index);
  if (feed_.fetch) feed_.fetch(slot, first, count);
  auto promise = std::make_shared<std::promise<std::uint64_t>>();
  prepared_[slot] = promise->get_future();
  ++scheduled_;
  preparer_.give([this, promise, slot, first, count] {
    try {
      promise->set_value(feed_.prepare(blocks_[slot], slot, first, count));
    } catch (...) {
      // Kept in the future, so that get() rethrows it in next().
      promise->set_exception(std::current_exception());
    }
  });
}

std::optional<PreparedBlock> BlockPipeline::next() {
  if (ended_ || !exists(taken_)) return std::nullopt;
  const std::uint64_t index = taken_++;
  const std::size_t slot = index % kExportSlots;
  const std::uint64_t n = prepared_[slot].get();
  const std::uint64_t wanted = framesOf(index);
  if (frames_ != kUnknownFrames && n != wanted) throw std::runtime_error("the input of " + source_ + " ended early");
  // The slot of the block before this one is free: its block is written.
  if (n == wanted && exists(scheduled_)) schedule(scheduled_);
  if (n < wanted) ended_ = true;
  return PreparedBlock{blocks_[slot], n};
}

}  // namespace varnhost
