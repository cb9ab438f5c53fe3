#include <algorithm>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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
    __builtin_memcpy(&word, bytes + i, 8);
    if (word != 0) return false;
  }
  for (; i < length; ++i) {
    if (bytes[i] != 0) return false;
  }
  return true;
}

}  // namespace

OPlatformByteStream::OPlatformByteStream(const File& file, int /*flags*/) : file_(file) {
  fd_ = ::open(file.NativePath().c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
  if (fd_ < 0) detail::throwStreamError("$$$/tovcore/file/Error/OpenWrite=Cannot open @0 for writing: @1", 63, file_, errno);
  struct stat st {};
  if (::fstat(fd_, &st) != 0) {
    const int err = errno;
    ::close(fd_);
    fd_ = -1;
    detail::throwStreamError("$$$/tovcore/file/Error/OpenWrite=Cannot open @0 for writing: @1", 63, file_, err);
  }
  physicalEnd_ = logicalEnd_ = static_cast<std::uint64_t>(st.st_size);
}

OPlatformByteStream::~OPlatformByteStream() {
  if (fd_ < 0) return;
  try {
    extendToLength();
  } catch (...) {
    // A destructor must not throw; the length was already asked for by every careful writer.
  }
  ::close(fd_);
}

void OPlatformByteStream::writeAt(const std::uint8_t* bytes, std::uint64_t length, std::uint64_t offset) {
  std::uint64_t done = 0;
  while (done < length) {
    const std::size_t piece = static_cast<std::size_t>(std::min<std::uint64_t>(length - done, 1u << 30));
    const ssize_t n = ::pwrite(fd_, bytes + done, piece, static_cast<off_t>(offset + done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      const int err = n < 0 ? errno : ENOSPC;
      // What did reach the file belongs to its length, and holes must not be left over those bytes later.
      if (done > 0) physicalEnd_ = std::max(physicalEnd_, offset + done);
      logicalEnd_ = std::max(logicalEnd_, physicalEnd_);
      detail::throwStreamError("$$$/tovcore/file/Error/Write=Cannot write to @0: @1", 64, file_, err);
    }
    done += static_cast<std::uint64_t>(n);
  }
  physicalEnd_ = std::max(physicalEnd_, offset + length);
}

void OPlatformByteStream::WriteBlock(const void* data, std::uint32_t length) {
  const auto* bytes = static_cast<const std::uint8_t*>(data);
  std::uint64_t pos = position_;
  std::uint64_t i = 0;
  // Walk the block in hole-sized pieces; a zero piece past what the file holds is skipped, since a hole
  // reads back as zeros. Pieces over existing bytes are always written.
  while (i < length) {
    const std::uint64_t piece = std::min<std::uint64_t>(kHoleBlock, length - i);
    std::uint64_t runEnd = i;
    while (runEnd < length) {
      const std::uint64_t p = std::min<std::uint64_t>(kHoleBlock, length - runEnd);
      if (p < kHoleBlock || pos + (runEnd - i) < physicalEnd_ || !allZero(bytes + runEnd, p)) break;
      runEnd += p;
    }
    if (runEnd > i) {
      pos += runEnd - i;
      i = runEnd;
      continue;
    }
    writeAt(bytes + i, piece, pos);
    pos += piece;
    i += piece;
  }
  position_ = pos;
  logicalEnd_ = std::max(logicalEnd_, position_);
}

void OPlatformByteStream::SetPos(std::uint64_t position) {
  if (position > static_cast<std::uint64_t>(INT64_MAX)) {
    detail::throwStreamError("$$$/tovcore/file/Error/Seek=Cannot seek in @0: @1", 62, file_, EINVAL);
  }
  position_ = position;
}

std::uint64_t OPlatformByteStream::GetPos() { return position_; }

std::uint64_t OPlatformByteStream::Length() {
  extendToLength();
  return logicalEnd_;
}

void OPlatformByteStream::extendToLength() {
  if (logicalEnd_ <= physicalEnd_) return;
  if (::ftruncate(fd_, static_cast<off_t>(logicalEnd_)) != 0) {
    detail::throwStreamError("$$$/tovcore/file/Error/Write=Cannot write to @0: @1", 64, file_, errno);
  }
  physicalEnd_ = logicalEnd_;
}

}  // namespace tovcore
