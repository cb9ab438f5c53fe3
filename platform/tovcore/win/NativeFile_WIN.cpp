#include <windows.h>

#include <algorithm>

#include "NativeFile.h"

namespace tovcore::detail {

SystemError invalidArgumentError() { return ERROR_INVALID_PARAMETER; }
SystemError noSpaceError() { return ERROR_DISK_FULL; }

UString systemErrorText(SystemError error) {
  if (error == 0) return UTF8ToUTF16("end of file");
  wchar_t* text = nullptr;
  const DWORD length =
      ::FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                       nullptr, error, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  UString out = length > 0 ? UString(text, text + length) : UTF8ToUTF16("error " + std::to_string(error));
  if (text != nullptr) ::LocalFree(text);
  while (!out.empty() && (out.back() == u'\n' || out.back() == u'\r' || out.back() == u'.' || out.back() == u' ')) {
    out.pop_back();
  }
  return out;
}

namespace {

HANDLE handleOf(void* handle) { return static_cast<HANDLE>(handle); }

OVERLAPPED at(std::uint64_t offset) {
  OVERLAPPED position{};
  position.Offset = static_cast<DWORD>(offset);
  position.OffsetHigh = static_cast<DWORD>(offset >> 32);
  return position;
}

// One call moves at most this much: the count of ReadFile and WriteFile is 32 bits.
constexpr std::size_t kMaxTransfer = 1u << 30;

}  // namespace

SystemError NativeFile::open(const File& file, Mode mode) {
  close();
  if (file.NativePath().empty()) return ERROR_INVALID_NAME;
  // Shared as POSIX files are: others may read, write, rename or delete it while it is open, so a file the
  // host reads can still be replaced by an export over it.
  const DWORD share = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
  const bool read = mode == Mode::kRead;
  const HANDLE handle =
      ::CreateFileW(file.NativePath().c_str(), read ? GENERIC_READ : GENERIC_READ | GENERIC_WRITE, share, nullptr,
                    read ? OPEN_EXISTING : OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return ::GetLastError();
  // A console, a serial port or a pipe is no file: reading one could wait for ever, writing one would send the
  // bytes somewhere else than a file.
  if (::GetFileType(handle) != FILE_TYPE_DISK) {
    ::CloseHandle(handle);
    return ERROR_BAD_FILE_TYPE;
  }
  handle_ = handle;
  return 0;
}

bool NativeFile::isOpen() const { return handle_ != nullptr; }

void NativeFile::close() noexcept {
  if (handle_ != nullptr) ::CloseHandle(handleOf(handle_));
  handle_ = nullptr;
}

Transfer NativeFile::readAt(void* bytes, std::size_t count, std::uint64_t offset) const {
  OVERLAPPED position = at(offset);
  DWORD got = 0;
  if (::ReadFile(handleOf(handle_), bytes, static_cast<DWORD>(std::min(count, kMaxTransfer)), &got, &position)) {
    return {got, 0};
  }
  const DWORD error = ::GetLastError();
  return {0, error == ERROR_HANDLE_EOF ? 0 : error};
}

Transfer NativeFile::writeAt(const void* bytes, std::size_t count, std::uint64_t offset) const {
  OVERLAPPED position = at(offset);
  DWORD put = 0;
  if (!::WriteFile(handleOf(handle_), bytes, static_cast<DWORD>(std::min(count, kMaxTransfer)), &put, &position)) {
    return {0, ::GetLastError()};
  }
  if (put == 0) return {0, noSpaceError()};
  return {put, 0};
}

SystemError NativeFile::size(std::uint64_t& length) const {
  LARGE_INTEGER size{};
  if (!::GetFileSizeEx(handleOf(handle_), &size)) return ::GetLastError();
  length = static_cast<std::uint64_t>(size.QuadPart);
  return 0;
}

SystemError NativeFile::resize(std::uint64_t length) const {
  LARGE_INTEGER end{};
  end.QuadPart = static_cast<LONGLONG>(length);
  if (!::SetFilePointerEx(handleOf(handle_), end, nullptr, FILE_BEGIN) || !::SetEndOfFile(handleOf(handle_))) {
    return ::GetLastError();
  }
  return 0;
}

}  // namespace tovcore::detail
