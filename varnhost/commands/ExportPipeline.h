#pragma once
// An export's blocks on their way to the plug-in: while the plug-in writes one block, the next is prepared on a
// worker thread.
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <future>
#include <optional>
#include <string>

#include "host/ExportSession.h"
#include "host/JobThread.h"

namespace varnhost {

// Where an export's frames come from, block by block (blocks of ExportSession::framesPerBlock frames). Each
// block has a slot below kExportSlots for its buffers: while the plug-in writes one block, the next is
// prepared on a worker thread, and a slot is used again only once its block is written.
inline constexpr std::size_t kExportSlots = 3;
// The frame count of a feed that ends where its source ends (a pipe).
inline constexpr std::uint64_t kUnknownFrames = ~std::uint64_t{0};

struct ExportFeed {
  // On the calling thread, in block order, before the block is prepared: what must stay on that thread (reads
  // through the plug-in). May be empty. Throws to end the export.
  std::function<void(std::size_t slot, std::uint64_t first, std::uint64_t count)> fetch;
  // On the worker thread, in block order: fills `block` (ExportSession::prepareFloat or prepareStored) with
  // frames [first, first + count) and returns how many it holds. Fewer than count only where a feed of
  // unknown length ends; 0 for no more. Throws to end the export.
  std::function<std::uint64_t(ExportSession::Block& block, std::size_t slot, std::uint64_t first, std::uint64_t count)>
      prepare;
};

// A block ready for the plug-in.
struct PreparedBlock {
  const ExportSession::Block& block;
  std::uint64_t frames;  // 0: the feed had no more
};

// Hands out a feed's blocks in order, each prepared ahead while the one before it is written. The first
// blocks are under way once it is made.
class BlockPipeline {
 public:
  // `frames` may be kUnknownFrames; `source` names the input in the error of a feed that ends early.
  BlockPipeline(const ExportFeed& feed, std::uint64_t frames, std::uint64_t framesPerBlock, std::string source);
  BlockPipeline(const BlockPipeline&) = delete;
  BlockPipeline& operator=(const BlockPipeline&) = delete;

  // The next block, once prepared; none after the last. The block stays valid until the next call. Throws
  // what the feed throws, and where a feed of known length ends early.
  std::optional<PreparedBlock> next();
  // Waits until every job has finished.
  void finish() { preparer_.finish(); }

 private:
  bool exists(std::uint64_t index) const;
  std::uint64_t framesOf(std::uint64_t index) const;
  void schedule(std::uint64_t index);

  const ExportFeed& feed_;
  const std::uint64_t frames_;
  const std::uint64_t step_;
  const std::string source_;
  std::uint64_t scheduled_ = 0;  // how many blocks were given to the preparer
  std::uint64_t taken_ = 0;      // how many next() handed out
  bool ended_ = false;           // a block of a feed of unknown length came short
  std::array<ExportSession::Block, kExportSlots> blocks_;
  std::array<std::future<std::uint64_t>, kExportSlots> prepared_;
  // Declared after the blocks, so that every job has finished before a block goes.
  JobThread preparer_{kExportSlots - 1};
};

}  // namespace varnhost
