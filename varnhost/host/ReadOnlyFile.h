#pragma once
// A file the host looks into itself (its container, its format chunk), read at offsets and closed with it.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "SystemCalls.h"

namespace varnhost {

class ReadOnlyFile {
 public:
  explicit ReadOnlyFile(const std::string& path) : fd_(sys::openForReading(path)) {}
  ~ReadOnlyFile() {
    if (fd_ >= 0) sys::closeFile(fd_);
  }
  ReadOnlyFile(const ReadOnlyFile&) = delete;
  ReadOnlyFile& operator=(const ReadOnlyFile&) = delete;

  // Nothing when the file could not be opened or its size not read.
  std::optional<std::uint64_t> length() const {
    if (fd_ < 0) return std::nullopt;
    const std::optional<sys::FileStatus> status = sys::statusOf(fd_);
    if (!status) return std::nullopt;
    return status->size;
  }
  // Exactly into.size() bytes at offset, or false.
  bool readAt(std::uint64_t offset, std::span<std::byte> into) const {
    std::size_t done = 0;
    while (done < into.size()) {
      const long long n = sys::readAt(fd_, into.data() + done, into.size() - done, offset + done);
      if (n <= 0) return false;
      done += static_cast<std::size_t>(n);
    }
    return true;
  }

 private:
  int fd_;
};

}  // namespace varnhost
