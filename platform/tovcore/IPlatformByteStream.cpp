#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "StreamErrors.h"
#include "tovcore/ByteStreams.h"

namespace tovcore {

IPlatformByteStream::IPlatformByteStream(const File& file, int /*flags*/) : file_(file) {
  // Opened without waiting: a FIFO nobody writes to would otherwise block the caller for good. Reads then
  // wait as usual, and a stream that cannot seek fails on its first read.
  fd_ = ::open(file.NativePath().c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd_ < 0)
    detail::throwStreamError("$$$/tovcore/file/Error/OpenRead=Cannot open @0 for reading: @1", 60, file_, errno);
  const int statusFlags = ::fcntl(fd_, F_GETFL);
  if (statusFlags >= 0) ::fcntl(fd_, F_SETFL, statusFlags & ~O_NONBLOCK);
}

IPlatformByteStream::~IPlatformByteStream() {
  if (fd_ >= 0) ::close(fd_);
}

void IPlatformByteStream::ReadBlock(void* destination, std::uint32_t count) {
  auto* out = static_cast<std::uint8_t*>(destination);
  std::uint64_t done = 0;
  while (done < count) {
    const ssize_t n = ::pread(fd_, out + done, count - done, static_cast<off_t>(position_ + done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      position_ += done;
      detail::throwStreamError("$$$/tovcore/file/Error/Read=Cannot read from @0: @1", 61, file_, n < 0 ? errno : 0);
    }
    done += static_cast<std::uint64_t>(n);
  }
  position_ += done;
}

std::uint64_t IPlatformByteStream::CurPos() const { return position_; }

void IPlatformByteStream::CurPos(std::uint64_t position) {
  if (position > static_cast<std::uint64_t>(INT64_MAX)) {
    detail::throwStreamError("$$$/tovcore/file/Error/Seek=Cannot seek in @0: @1", 62, file_, EINVAL);
  }
  position_ = position;
}

std::uint64_t IPlatformByteStream::Length() const {
  struct stat st {};
  if (::fstat(fd_, &st) != 0) {
    detail::throwStreamError("$$$/tovcore/file/Error/Size=Cannot read the size of @0: @1", 65, file_, errno);
  }
  return static_cast<std::uint64_t>(st.st_size);
}

}  // namespace tovcore
