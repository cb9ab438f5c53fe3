#include "tovcore/File.h"

#include <windows.h>

#include "NativeFile.h"
#include "tovcore/Error.h"

namespace tovcore {

namespace {

constexpr std::wstring_view kLongPrefix = LR"(\\?\)";
constexpr std::wstring_view kLongUncPrefix = LR"(\\?\UNC\)";
constexpr std::wstring_view kDevicePrefix = LR"(\\.\)";

bool startsWith(const std::wstring& text, std::wstring_view prefix) { return text.rfind(prefix, 0) == 0; }

// Windows takes UTF-16 names as they are, lone surrogates included, so the host's text is the name itself; only
// a NUL, which would end it early, leaves a path without one. A name as long as MAX_PATH or longer goes in the
// \\?\ form, which lifts the limit but takes only a full path: it is made full (GetFullPathNameW also turns /
// into \) first.
std::wstring nativePathOf(const UString& path) {
  if (path.find(u'\0') != UString::npos) return {};
  std::wstring name(path.begin(), path.end());
  if (name.size() < MAX_PATH || startsWith(name, kLongPrefix) || startsWith(name, kDevicePrefix)) return name;
  const DWORD needed = ::GetFullPathNameW(name.c_str(), 0, nullptr, nullptr);
  if (needed == 0) return {};
  std::wstring full(needed, L'\0');
  const DWORD length = ::GetFullPathNameW(name.c_str(), needed, full.data(), nullptr);
  if (length == 0 || length >= needed) return {};
  full.resize(length);
  if (startsWith(full, LR"(\\)")) return std::wstring(kLongUncPrefix) + full.substr(2);
  return std::wstring(kLongPrefix) + full;
}

}  // namespace

File::File(const UString& path) : path_(path), native_(nativePathOf(path)) {}

bool File::Exists() const {
  return !native_.empty() && ::GetFileAttributesW(native_.c_str()) != INVALID_FILE_ATTRIBUTES;
}

void File::Create(bool failIfExists) {
  const HANDLE handle =
      native_.empty()
          ? INVALID_HANDLE_VALUE
          : ::CreateFileW(native_.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                          nullptr, failIfExists ? CREATE_NEW : OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    const DWORD error = native_.empty() ? ERROR_INVALID_NAME : ::GetLastError();
    ThrowError(0, "$$$/tovcore/file/Error/Create=Cannot create the file @0: @1", 105, 50, true, {path_},
               {detail::systemErrorText(error)}, {}, {});
  }
  ::CloseHandle(handle);
}

void File::Delete() {
  if (native_.empty() || ::DeleteFileW(native_.c_str())) return;
  const DWORD error = ::GetLastError();
  if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) return;
  ThrowError(0, "$$$/tovcore/file/Error/Delete=Cannot delete the file @0: @1", 105, 51, true, {path_},
             {detail::systemErrorText(error)}, {}, {});
}

std::uint64_t File::Size(int /*flags*/) const {
  WIN32_FILE_ATTRIBUTE_DATA data{};
  if (native_.empty() || !::GetFileAttributesExW(native_.c_str(), GetFileExInfoStandard, &data)) {
    const DWORD error = native_.empty() ? ERROR_INVALID_NAME : ::GetLastError();
    ThrowError(0, "$$$/tovcore/file/Error/Size=Cannot read the size of @0: @1", 105, 52, true, {path_},
               {detail::systemErrorText(error)}, {}, {});
  }
  return (static_cast<std::uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}

}  // namespace tovcore
