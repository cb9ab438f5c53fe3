#pragma once
#include <cstdint>
#include <exception>
#include <memory>
#include <vector>
#include "tovcore/Api.h"
#include "tovcore/File.h"

namespace tovcore {

namespace detail {
class NativeFile;  // the system's file, in the platform library
}

// Input stream on a file. Every failure (open, seek, a short read at the end of the file) throws tovcore::Error.
class TOV_API IPlatformByteStream {
 public:
  IPlatformByteStream(const File& file, int flags);
  ~IPlatformByteStream();
  IPlatformByteStream(const IPlatformByteStream&) = delete;
  IPlatformByteStream& operator=(const IPlatformByteStream&) = delete;

  // Fills exactly count bytes.
  void ReadBlock(void* destination, std::uint32_t count);
  std::uint64_t CurPos() const;
  void CurPos(std::uint64_t position);
  // The length of the file the stream reads, which another file put at its path since does not change.
  std::uint64_t Length() const;

 private:
  std::unique_ptr<detail::NativeFile> native_;
  std::uint64_t position_ = 0;
  File file_;
};

// An output stream never forgets a failed write. A write that fails throws from the call that made it (a
// stream that writes behind throws from its next call, and at the latest from Length() or Flush()); a block
// that failed is not counted in the position, so the caller may write it again at the same place; and bytes
// that part of a failed block left in the file count in the file's length.
class TOV_API OByteStream {
 public:
  virtual ~OByteStream();
  virtual void WriteBlock(const void* bytes, std::uint32_t length) = 0;
  virtual void SetPos(std::uint64_t position) = 0;
  virtual std::uint64_t GetPos() = 0;
};

// Output stream on a file. An all-zero block of 64 KiB or more that lies beyond what the file already holds
// is left as a hole instead of being written, and the file is extended to its full length when the stream
// ends or its length is asked: silence costs no disk.
//
// A block of kBehindBlock bytes or more is written behind: it is copied, and a thread of the stream's own
// writes it while the caller goes on, one piece of at most kBehindPiece bytes at a time. Every other call
// (a smaller block, SetPos, Length) first waits for that write. A failure of a block written behind is thrown
// by the next call but GetPos (the position stays where the caller's writes took it), and from then on no write
// may start beyond the start of the failed piece until the bytes from there on are written again: the file
// never reads as if bytes were there that were lost.
class TOV_API OPlatformByteStream : public OByteStream {
 public:
  static constexpr std::uint64_t kHoleBlock = 64 * 1024;
  static constexpr std::uint64_t kBehindBlock = 256 * 1024;
  static constexpr std::uint64_t kBehindPiece = 16 * 1024 * 1024;

  OPlatformByteStream(const File& file, int flags);
  ~OPlatformByteStream() override;
  OPlatformByteStream(const OPlatformByteStream&) = delete;
  OPlatformByteStream& operator=(const OPlatformByteStream&) = delete;

  void WriteBlock(const void* bytes, std::uint32_t length) override;
  void SetPos(std::uint64_t position) override;
  std::uint64_t GetPos() override;
  std::uint64_t Length();

 private:
  class WriteBehind;

  // The block at pos, holes left where they may be; returns the position after it. Runs on the caller's
  // thread, or on the write-behind thread while the caller waits for nothing of this state.
  std::uint64_t writeNow(const std::uint8_t* bytes, std::uint64_t length, std::uint64_t pos);
  void writeAt(const std::uint8_t* bytes, std::uint64_t length, std::uint64_t offset);
  void extendToLength();
  // Waits for the write behind, if one runs, and throws its failure.
  void settle();
  // Throws when a write at the position would leave a gap after a failure written behind.
  void refuseGap(std::uint64_t length);

  std::unique_ptr<detail::NativeFile> native_;
  std::uint64_t position_ = 0;
  std::uint64_t physicalEnd_ = 0;  // bytes the file holds on disk (holes past it are pending)
  std::uint64_t logicalEnd_ = 0;   // length the file must have
  File file_;
  std::unique_ptr<WriteBehind> behind_;  // made with the first block written behind
  bool gapOpen_ = false;                 // a failure written behind left [gapStart_, gapEnd_) unwritten
  std::uint64_t gapStart_ = 0;
  std::uint64_t gapEnd_ = 0;
  std::exception_ptr gapFailure_;
};

// Buffer over an output stream. A block at least as large as the buffer is passed straight through.
// Flush() hands the pending bytes on and throws when the stream below fails; the bytes then stay pending, so
// a later Flush() can hand them on again. Destroying it hands them on too, but a destructor cannot report a
// failure: an owner that must know flushes first.
class TOV_API OBufferedByteStream : public OByteStream {
 public:
  // The buffer size is rounded up to a multiple of the alignment.
  OBufferedByteStream(OByteStream& out, std::uint32_t bufferSize, std::uint32_t alignment);
  ~OBufferedByteStream() override;
  OBufferedByteStream(const OBufferedByteStream&) = delete;
  OBufferedByteStream& operator=(const OBufferedByteStream&) = delete;

  void WriteBlock(const void* bytes, std::uint32_t length) override;
  void SetPos(std::uint64_t position) override;
  std::uint64_t GetPos() override;
  void Flush();

 private:
  OByteStream& out_;
  std::vector<std::uint8_t> buffer_;
  std::size_t pending_ = 0;
};

}  // namespace tovcore
