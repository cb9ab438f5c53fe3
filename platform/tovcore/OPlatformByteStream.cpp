#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>

#include "NativeFile.h"
#include "StreamErrors.h"
#include "tovcore/ByteStreams.h"

namespace tovcore {

OByteStream::~OByteStream() = default;

namespace {

bool allZero(const std::uint8_t* bytes, std::uint64_t length) {
  // Word-wise compare: this runs over every large block of an export.
  std::uint64_t i = 0;
  for (; i + 8 <= length; i += 8) {
    std::uint64_t word;
    std::memcpy(&word, bytes + i, 8);
    if (word != 0) return false;
  }
  for (; i < length; ++i) {
    if (bytes[i] != 0) return false;
  }
  return true;
}

}  // namespace

// The stream's writer thread and the copies it writes from. A piece is copied into the buffer the thread is not
// using, then handed over once the thread has finished the piece before it: the copy, and whatever the caller
// does next, run beside the kernel's write. While a piece is being written the thread alone touches the
// stream's file state (physicalEnd_, logicalEnd_); the caller waits for it before it does.
class OPlatformByteStream::WriteBehind {
 public:
  explicit WriteBehind(OPlatformByteStream& stream) : stream_(stream), thread_([this] { run(); }) {}
  ~WriteBehind() {
    {
      const std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    changed_.notify_all();
    thread_.join();
  }
  WriteBehind(const WriteBehind&) = delete;
  WriteBehind& operator=(const WriteBehind&) = delete;

  // Copies a piece into the spare buffer; it goes to the thread with hand().
  void stage(const std::uint8_t* bytes, std::uint64_t length) { buffers_[spare_].assign(bytes, bytes + length); }

  // Waits until no piece is being written. Returns the failure of the last piece, once, with where it began
  // and how long it was.
  std::exception_ptr wait(std::uint64_t& failedAt, std::uint64_t& failedLength) {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return !busy_; });
    std::exception_ptr failure = std::move(failure_);
    failure_ = nullptr;
    failedAt = failedAt_;
    failedLength = failedLength_;
    return failure;
  }

  // Starts the staged piece at pos; the caller has waited.
  void hand(std::uint64_t pos) {
    {
      const std::lock_guard lock(mutex_);
      piece_ = spare_;
      pos_ = pos;
      busy_ = true;
    }
    spare_ ^= 1;
    changed_.notify_all();
  }

 private:
  void run() {
    std::unique_lock lock(mutex_);
    for (;;) {
      changed_.wait(lock, [this] { return busy_ || stopping_; });
      if (!busy_) return;
      const std::vector<std::uint8_t>& piece = buffers_[piece_];
      const std::uint64_t pos = pos_;
      lock.unlock();
      std::exception_ptr failure;
      try {
        stream_.writeNow(piece.data(), piece.size(), pos);
      } catch (...) {
        failure = std::current_exception();
      }
      lock.lock();
      if (failure) {
        failure_ = failure;
        failedAt_ = pos;
        failedLength_ = piece.size();
      }
      busy_ = false;
      changed_.notify_all();
    }
  }

  OPlatformByteStream& stream_;
  std::vector<std::uint8_t> buffers_[2];
  std::size_t spare_ = 0;
  std::mutex mutex_;
  std::condition_variable changed_;
  bool busy_ = false;
  bool stopping_ = false;
  std::size_t piece_ = 0;
  std::uint64_t pos_ = 0;
  std::exception_ptr failure_;
  std::uint64_t failedAt_ = 0;
  std::uint64_t failedLength_ = 0;
  std::thread thread_;  // last: it starts once everything above is set
};

OPlatformByteStream::OPlatformByteStream(const File& file, int /*flags*/)
    : native_(std::make_unique<detail::NativeFile>()), file_(file) {
  detail::SystemError err = native_->open(file, detail::NativeFile::Mode::kReadWriteCreate);
  std::uint64_t length = 0;
  if (err == 0) err = native_->size(length);
  if (err != 0) {
    native_->close();
    detail::throwStreamError("$$$/tovcore/file/Error/OpenWrite=Cannot open @0 for writing: @1", 63, file_, err);
  }
  physicalEnd_ = logicalEnd_ = length;
}

OPlatformByteStream::~OPlatformByteStream() {
  if (!native_->isOpen()) return;
  try {
    settle();
    extendToLength();
  } catch (...) {
    // A destructor must not throw; the length was already asked for by every careful writer.
  }
  behind_.reset();
  native_->close();
}

void OPlatformByteStream::settle() {
  if (!behind_) return;
  std::uint64_t failedAt = 0;
  std::uint64_t failedLength = 0;
  const std::exception_ptr failure = behind_->wait(failedAt, failedLength);
  if (!failure) return;
  // The bytes of the failed piece from its start on may be missing: nothing may be written beyond them until
  // they are written again, or the file would read as if they were there.
  if (!gapOpen_ || failedAt < gapStart_) {
    gapOpen_ = true;
    gapStart_ = failedAt;
  }
  gapEnd_ = std::max(gapEnd_, failedAt + failedLength);
  gapFailure_ = failure;
  std::rethrow_exception(failure);
}

void OPlatformByteStream::refuseGap(std::uint64_t length) {
  if (!gapOpen_) return;
  if (position_ > gapStart_) std::rethrow_exception(gapFailure_);
  // A write from the start of the gap on closes it as far as it reaches.
  gapStart_ = std::max(gapStart_, position_ + length);
  if (gapStart_ >= gapEnd_) gapOpen_ = false;
}

void OPlatformByteStream::writeAt(const std::uint8_t* bytes, std::uint64_t length, std::uint64_t offset) {
  std::uint64_t done = 0;
  while (done < length) {
    const std::size_t piece = static_cast<std::size_t>(std::min<std::uint64_t>(length - done, 1u << 30));
    const detail::Transfer written = native_->writeAt(bytes + done, piece, offset + done);
    if (written.done == 0) {
      // What did reach the file belongs to its length, and holes must not be left over those bytes later.
      if (done > 0) physicalEnd_ = std::max(physicalEnd_, offset + done);
      logicalEnd_ = std::max(logicalEnd_, physicalEnd_);
      detail::throwStreamError("$$$/tovcore/file/Error/Write=Cannot write to @0: @1", 64, file_, written.error);
    }
    done += written.done;
  }
  physicalEnd_ = std::max(physicalEnd_, offset + length);
}

std::uint64_t OPlatformByteStream::writeNow(const std::uint8_t* bytes, std::uint64_t length, std::uint64_t pos) {
  // Walk the block in hole-sized pieces; a zero piece past what the file holds is skipped, since a hole
  // reads back as zeros. Pieces over existing bytes are always written. The pieces between two holes go to
  // the file in one write.
  const auto holeAt = [&](std::uint64_t at, std::uint64_t from) {
    const std::uint64_t p = std::min<std::uint64_t>(kHoleBlock, length - at);
    return p == kHoleBlock && pos + (at - from) >= physicalEnd_ && allZero(bytes + at, p);
  };
  std::uint64_t i = 0;
  while (i < length) {
    std::uint64_t end = i;
    while (end < length && holeAt(end, i)) end += kHoleBlock;
    if (end == i) {
      end = std::min<std::uint64_t>(i + kHoleBlock, length);
      while (end < length && !holeAt(end, i)) end = std::min<std::uint64_t>(end + kHoleBlock, length);
      writeAt(bytes + i, end - i, pos);
    }
    pos += end - i;
    i = end;
  }
  logicalEnd_ = std::max(logicalEnd_, pos);
  return pos;
}

void OPlatformByteStream::WriteBlock(const void* data, std::uint32_t length) {
  const auto* bytes = static_cast<const std::uint8_t*>(data);
  if (length < kBehindBlock) {
    settle();
    refuseGap(length);
    position_ = writeNow(bytes, length, position_);
    return;
  }
  if (!behind_) behind_ = std::make_unique<WriteBehind>(*this);
  const std::uint64_t start = position_;
  try {
    // Pieces of a multiple of kHoleBlock: the holes fall where they would in one write of the whole block.
    for (std::uint64_t done = 0; done < length;) {
      const std::uint64_t piece = std::min<std::uint64_t>(kBehindPiece, length - done);
      behind_->stage(bytes + done, piece);
      settle();
      refuseGap(piece);
      behind_->hand(position_);
      position_ += piece;
      done += piece;
    }
  } catch (...) {
    position_ = start;  // a block that failed is not counted
    throw;
  }
}

void OPlatformByteStream::SetPos(std::uint64_t position) {
  settle();
  if (position > static_cast<std::uint64_t>(INT64_MAX)) {
    detail::throwStreamError("$$$/tovcore/file/Error/Seek=Cannot seek in @0: @1", 62, file_,
                             detail::invalidArgumentError());
  }
  position_ = position;
}

std::uint64_t OPlatformByteStream::GetPos() { return position_; }

std::uint64_t OPlatformByteStream::Length() {
  settle();
  extendToLength();
  return logicalEnd_;
}

void OPlatformByteStream::extendToLength() {
  if (logicalEnd_ <= physicalEnd_) return;
  if (const detail::SystemError err = native_->resize(logicalEnd_)) {
    detail::throwStreamError("$$$/tovcore/file/Error/Write=Cannot write to @0: @1", 64, file_, err);
  }
  physicalEnd_ = logicalEnd_;
}

}  // namespace tovcore
