#pragma once
#include <cstdint>
#include <vector>
#include "tovcore/Api.h"
#include "tovcore/File.h"

namespace tovcore {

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

 private:
  int fd_ = -1;
  std::uint64_t position_ = 0;
  File file_;
};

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
class TOV_API OPlatformByteStream : public OByteStream {
 public:
  static constexpr std::uint64_t kHoleBlock = 64 * 1024;

  OPlatformByteStream(const File& file, int flags);
  ~OPlatformByteStream() override;
  OPlatformByteStream(const OPlatformByteStream&) = delete;
  OPlatformByteStream& operator=(const OPlatformByteStream&) = delete;

  void WriteBlock(const void* bytes, std::uint32_t length) override;
  void SetPos(std::uint64_t position) override;
  std::uint64_t GetPos() override;
  std::uint64_t Length();

 private:
  void writeAt(const std::uint8_t* bytes, std::uint64_t length, std::uint64_t offset);
  void extendToLength();

  int fd_ = -1;
  std::uint64_t position_ = 0;
  std::uint64_t physicalEnd_ = 0;  // bytes the file holds on disk (holes past it are pending)
  std::uint64_t logicalEnd_ = 0;   // length the file must have
  File file_;
};

// Buffer over an output stream. A block at least as large as the buffer is passed straight through.
// Destroying it hands the pending bytes on (a failure there is swallowed: destructors must not throw).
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
