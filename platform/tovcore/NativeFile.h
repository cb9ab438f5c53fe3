#pragma once
// The system's own file calls behind one small interface, so that the streams and their rules are written once:
// linux/NativeFile_LINUX.cpp holds the POSIX calls, win/NativeFile_WIN.cpp the Win32 ones.
#include <cstddef>
#include <cstdint>

#include "tovcore/File.h"

namespace tovcore::detail {

// errno on Linux, GetLastError() on Windows. 0 is no failure.
using SystemError = std::uint32_t;

// For a seek beyond the largest offset a file can have, and for a write that took no byte and said nothing.
SystemError invalidArgumentError();
SystemError noSpaceError();

// The system's words for a failure; "end of file" for 0.
UString systemErrorText(SystemError error);

// What one read or write did: the bytes moved, and the failure that stopped it (0 when there was none; a read
// that moved nothing and failed with nothing met the end of the file).
struct Transfer {
  std::size_t done = 0;
  SystemError error = 0;
};

class NativeFile {
 public:
  enum class Mode {
    kRead,             // an existing file, shared with readers and writers
    kReadWriteCreate,  // made when missing, kept (not truncated) when there
  };

  NativeFile() = default;
  ~NativeFile() { close(); }
  NativeFile(const NativeFile&) = delete;
  NativeFile& operator=(const NativeFile&) = delete;

  // 0 once open; the failure otherwise.
  SystemError open(const File& file, Mode mode);
  bool isOpen() const;
  void close() noexcept;

  // One transfer at an offset, without moving a shared position; an interrupted call is made again.
  Transfer readAt(void* bytes, std::size_t count, std::uint64_t offset) const;
  Transfer writeAt(const void* bytes, std::size_t count, std::uint64_t offset) const;
  // 0 on success.
  SystemError size(std::uint64_t& length) const;
  SystemError resize(std::uint64_t length) const;

 private:
#if defined(_WIN32)
  void* handle_ = nullptr;  // a HANDLE; none while closed
#else
  int fd_ = -1;
#endif
};

}  // namespace tovcore::detail
