// Where the bytes of a new file go, on Windows. The same rules as on Linux, in the system's own calls: a link is
// resolved to the file it leads to (GetFinalPathNameByHandleW), the temporary file is
// made exclusively beside it, and ReplaceFileW puts it in the old file's place keeping the old file's attributes
// and security; where ReplaceFileW cannot, MoveFileExW replaces it (written through to the disk). Names Windows
// gives to devices (CON, NUL, COM1, ...), \\.\ paths, folders and names Windows would change or refuses are
// refused before anything is touched.
#include <windows.h>

#include <array>
#include <cstdio>
#include <random>
#include <string>
#include <string_view>

#include "wave/WriteDestination.h"

namespace varn {

namespace {

namespace fs = std::filesystem;

constexpr int kTemporaryNameAttempts = 16;
constexpr std::size_t kMaxNameUnits = 255;               // UTF-16 units of one name
constexpr std::size_t kDecorationUnits = 1 + 1 + 8 + 4;  // ".", ".", eight hex digits, ".tmp"

wchar_t upper(wchar_t c) { return (c >= L'a' && c <= L'z') ? static_cast<wchar_t>(c - L'a' + L'A') : c; }

bool sameIgnoringCase(std::wstring_view a, std::wstring_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (upper(a[i]) != upper(b[i])) return false;
  }
  return true;
}

std::wstring_view lastName(std::wstring_view path) {
  const std::size_t slash = path.find_last_of(L"\\/");
  return slash == std::wstring_view::npos ? path : path.substr(slash + 1);
}

// A name the system takes for a device whatever folder it is in and whatever extension follows it.
bool isDeviceName(std::wstring_view name) {
  const std::wstring_view stem = name.substr(0, name.find_first_of(L". :"));
  for (const std::wstring_view device : {L"CON", L"PRN", L"AUX", L"NUL", L"CONIN$", L"CONOUT$", L"CLOCK$"}) {
    if (sameIgnoringCase(stem, device)) return true;
  }
  if (stem.size() == 4 &&
      (sameIgnoringCase(stem.substr(0, 3), L"COM") || sameIgnoringCase(stem.substr(0, 3), L"LPT"))) {
    const wchar_t digit = stem[3];
    return (digit >= L'0' && digit <= L'9') || digit == L'\u00B9' || digit == L'\u00B2' || digit == L'\u00B3';
  }
  return false;
}

// A name Windows refuses, or would quietly change (a trailing dot or space is dropped), or that names a stream
// of another file (a colon).
bool isForbiddenName(std::wstring_view name) {
  if (name.empty() || name.back() == L'.' || name.back() == L' ') return true;
  for (const wchar_t c : name) {
    if (c < 0x20 || std::wstring_view(L"<>:\"|?*").find(c) != std::wstring_view::npos) return true;
  }
  return false;
}

bool namesDevice(const std::wstring& path) {
  if (path.rfind(LR"(\\.\)", 0) == 0 || path.rfind(LR"(\\?\GLOBALROOT)", 0) == 0) return true;
  const std::wstring_view name = lastName(path);
  return isDeviceName(name) || isForbiddenName(name);
}

// Whether the path names a file on a disk (not a console, a port or a pipe that took a file's name).
bool isDiskFile(const std::wstring& path) {
  const HANDLE handle = ::CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                      OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return false;
  const bool disk = ::GetFileType(handle) == FILE_TYPE_DISK;
  ::CloseHandle(handle);
  return disk;
}

// The file a symbolic link leads to, in the \\?\ form; empty when it leads to none.
std::wstring linkTarget(const std::wstring& link) {
  const HANDLE handle = ::CreateFileW(link.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                      OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return {};
  std::wstring target;
  const DWORD needed = ::GetFinalPathNameByHandleW(handle, nullptr, 0, FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
  if (needed > 0) {
    target.resize(needed);
    const DWORD length =
        ::GetFinalPathNameByHandleW(handle, target.data(), needed, FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    target.resize(length > 0 && length < needed ? length : 0);
  }
  ::CloseHandle(handle);
  return target;
}

// ".<name>.<eight hex digits>.tmp" beside the file, cut to fit the limit of a name.
std::wstring temporaryBeside(const std::wstring& file, std::uint32_t random) {
  const std::size_t slash = file.find_last_of(L"\\/");
  std::wstring name = file.substr(slash + 1);
  if (name.size() > kMaxNameUnits - kDecorationUnits) name.resize(kMaxNameUnits - kDecorationUnits);
  std::array<wchar_t, 9> digits{};
  std::swprintf(digits.data(), digits.size(), L"%08x", static_cast<unsigned>(random));
  return file.substr(0, slash + 1) + L"." + name + L"." + digits.data() + L".tmp";
}

}  // namespace

bool WriteDestination::prepare(const tovcore::File& path) {
  abandon();
  const std::wstring& native = path.NativePath();
  if (native.empty() || namesDevice(native)) return false;
  const DWORD attributes = ::GetFileAttributesW(native.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    const DWORD error = ::GetLastError();
    if (error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND) return false;
    // Nothing there yet: opening the path makes the file.
    file_ = path;
    return true;
  }
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return false;
  // A link is kept and the file it leads to replaced, beside that file.
  const std::wstring replaced = (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 ? linkTarget(native) : native;
  if (replaced.empty() || namesDevice(replaced) || !isDiskFile(replaced)) return false;
  try {
    std::random_device random;
    for (int attempt = 0; attempt < kTemporaryNameAttempts; ++attempt) {
      const std::wstring temporary = temporaryBeside(replaced, random());
      const HANDLE handle = ::CreateFileW(temporary.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE,
                                          nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
      if (handle == INVALID_HANDLE_VALUE) {
        if (::GetLastError() == ERROR_FILE_EXISTS) continue;  // taken: draw another name
        return false;
      }
      ::CloseHandle(handle);
      file_ = tovcore::File(tovcore::UString(temporary.begin(), temporary.end()));
      replaced_ = replaced;
      temporary_ = temporary;
      return true;
    }
  } catch (const std::exception&) {
    // No source of random names: the old file is not replaced.
  }
  return false;
}

bool WriteDestination::commit() {
  if (temporary_.empty()) return true;
  // A file that some handle holds without sharing its deletion (an editor's lock) cannot be replaced: asked
  // first, so that no replacement is begun that cannot finish.
  const HANDLE old = ::CreateFileW(replaced_.c_str(), DELETE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                   nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (old == INVALID_HANDLE_VALUE) return false;
  ::CloseHandle(old);
  const bool replaced =
      ::ReplaceFileW(replaced_.c_str(), temporary_.c_str(), nullptr, REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr,
                     nullptr) ||
      ::MoveFileExW(temporary_.c_str(), replaced_.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
  if (!replaced) return false;
  temporary_.clear();
  return true;
}

void WriteDestination::abandon() noexcept {
  if (temporary_.empty()) return;
  ::DeleteFileW(temporary_.c_str());
  temporary_.clear();
}

}  // namespace varn
