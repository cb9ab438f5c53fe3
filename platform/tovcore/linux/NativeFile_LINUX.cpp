/*
 * Wraps one POSIX descriptor for reads and writes at given offsets, with errno values as errors
 * and 0 as success. A successful open() has to come before the transfer, size and resize calls,
 * which hand fd_ straight to the system. Each transfer names its own offset, so none depends on
 * where an earlier one stopped.
 */
#include "NativeFile.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tovcore::detail {

SystemError invalidArgumentError() { return EINVAL; }
SystemError noSpaceError() { return ENOSPC; }

// Code 0 gets a text too, because a read at the end of the file returns zero bytes with error 0.
UString systemErrorText(SystemError error) {
  return UTF8ToUTF16(error != 0 ? std::strerror(static_cast<int>(error)) : "end of file");
}

namespace {
SystemError lastError() { return static_cast<SystemError>(errno); }
}  // namespace

SystemError NativeFile::open(const File& file, Mode mode) {
  // Reopening would otherwise leak the descriptor still held in fd_.
  close();
  if (mode == Mode::kRead) {
    // Opened without waiting: a FIFO nobody writes to would otherwise block the caller for good. Reads then
    // wait as usual, and a stream that cannot seek fails on its first read.
    fd_ = ::open(file.NativePath().c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd_ < 0) return lastError();
    const int statusFlags = ::fcntl(fd_, F_GETFL);
    if (statusFlags >= 0) ::fcntl(fd_, F_SETFL, statusFlags & ~O_NONBLOCK);
    return 0;
  }
  // Without O_TRUNC an existing file keeps its contents; resize() is what shortens it.
  fd_ = ::open(file.NativePath().c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
  return fd_ < 0 ? lastError() : 0;
}

bool NativeFile::isOpen() const { return fd_ >= 0; }

void NativeFile::close() noexcept {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

Transfer NativeFile::readAt(void* bytes, std::size_t count, std::uint64_t offset) const {
  for (;;) {
    const ssize_t n = ::pread(fd_, bytes, count, static_cast<off_t>(offset));
    // The count may be smaller than asked for, and the caller has to continue from there.
    if (n >= 0) return {static_cast<std::size_t>(n), 0};
    if (errno != EINTR) return {0, lastError()};
  }
}

Transfer NativeFile::writeAt(const void* bytes, std::size_t count, std::uint64_t offset) const {
  for (;;) {
    const ssize_t n = ::pwrite(fd_, bytes, count, static_cast<off_t>(offset));
    if (n > 0) return {static_cast<std::size_t>(n), 0};
    // A zero return sets no errno, so lastError() would give a stale code here.
    if (n == 0) return {0, noSpaceError()};
    if (errno != EINTR) return {0, lastError()};
  }
}

SystemError NativeFile::size(std::uint64_t& length) const {
  struct stat st {};
  if (::fstat(fd_, &st) != 0) return lastError();
  length = static_cast<std::uint64_t>(st.st_size);
  return 0;
}

SystemError NativeFile::resize(std::uint64_t length) const {
  return ::ftruncate(fd_, static_cast<off_t>(length)) == 0 ? 0 : lastError();
}

}  // namespace tovcore::detail
