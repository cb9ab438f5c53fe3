// The Windows destination (see wave/WriteDestination.h), in Win32 calls. The file the streams write is held
// open from the moment it is found or made, sharing everything but its deletion, so that no one can rename it
// or put another file under its name while it is written; the streams open it by its name beside that handle.
// A replacement goes to a temporary file beside the file a link leads to, is flushed to the disk, and takes the
// old file's place through ReplaceFileW, which keeps the old file's attributes and security; where ReplaceFileW
// cannot (a file system without it), MoveFileExW replaces the file, written through, and the access list is
// reported as not carried. Names Windows gives to devices (CON, NUL, COM1, ...), \\.\ paths, folders and names
// Windows would change or refuses are refused before anything is touched.
#include <windows.h>

#include <array>
#include <cerrno>
#include <string>
#include <string_view>

#include "tovcore/Text.h"
#include "wave/TemporaryName.h"
#include "wave/WriteDestination.h"

namespace varn {

namespace {

constexpr int kTemporaryNameAttempts = 16;
// A file that appears or goes while the export looks is looked at again, this often.
constexpr int kLookAttempts = 4;
constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
// Held while written: others may read and write, as on Linux, but not rename or delete it.
constexpr DWORD kShareWhileWritten = FILE_SHARE_READ | FILE_SHARE_WRITE;

// The error numbers the plug-in's messages speak (the system's error number of a WaveError).
int errnoOf(DWORD error) {
  switch (error) {
    case ERROR_ACCESS_DENIED: return EACCES;
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION: return EBUSY;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL: return ENOSPC;
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND: return ENOENT;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS: return EEXIST;
    case ERROR_WRITE_PROTECT: return EROFS;
    case ERROR_NOT_SAME_DEVICE: return EXDEV;
    default: return EIO;
  }
}

WaveError destinationError(WaveErrorCode code, DestinationProblem problem, DWORD systemError = 0) {
  return WaveError{code, 0, problem, systemError != 0 ? errnoOf(systemError) : 0};
}

class Handle {
 public:
  Handle() = default;
  explicit Handle(HANDLE handle) : handle_(handle == INVALID_HANDLE_VALUE ? nullptr : handle) {}
  ~Handle() { reset(); }
  Handle(Handle&& other) noexcept : handle_(other.handle_) { other.handle_ = nullptr; }
  Handle& operator=(Handle&& other) noexcept {
    if (this != &other) {
      reset();
      handle_ = other.handle_;
      other.handle_ = nullptr;
    }
    return *this;
  }
  HANDLE get() const { return handle_; }
  bool valid() const { return handle_ != nullptr; }
  void reset() noexcept {
    if (handle_ != nullptr) ::CloseHandle(handle_);
    handle_ = nullptr;
  }

 private:
  HANDLE handle_ = nullptr;
};

struct Identity {
  DWORD volume = 0;
  std::uint64_t index = 0;
  bool operator==(const Identity&) const = default;
};

struct FileFacts {
  Identity identity;
  DWORD attributes = 0;
  DWORD links = 0;
};

bool factsOf(HANDLE handle, FileFacts& facts) {
  BY_HANDLE_FILE_INFORMATION info{};
  if (!::GetFileInformationByHandle(handle, &info)) return false;
  facts.identity = {info.dwVolumeSerialNumber, (std::uint64_t{info.nFileIndexHigh} << 32) | info.nFileIndexLow};
  facts.attributes = info.dwFileAttributes;
  facts.links = info.nNumberOfLinks;
  return true;
}

wchar_t upper(wchar_t c) { return (c >= L'a' && c <= L'z') ? static_cast<wchar_t>(c - L'a' + L'A') : c; }

bool sameIgnoringCase(std::wstring_view a, std::wstring_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (upper(a[i]) != upper(b[i])) return false;
  }
  return true;
}

std::size_t nameStart(std::wstring_view path) {
  const std::size_t slash = path.find_last_of(L"\\/");
  return slash == std::wstring_view::npos ? 0 : slash + 1;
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

bool namesNoFile(const std::wstring& path) {
  if (path.rfind(LR"(\\.\)", 0) == 0 || path.rfind(LR"(\\?\GLOBALROOT)", 0) == 0) return true;
  const std::wstring_view name = std::wstring_view(path).substr(nameStart(path));
  return isDeviceName(name) || isForbiddenName(name);
}

// The file a symbolic link leads to, in the \\?\ form; empty when it leads to none.
std::wstring linkTarget(const std::wstring& link) {
  const Handle handle(
      ::CreateFileW(link.c_str(), 0, kShareAll, nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  if (!handle.valid()) return {};
  const DWORD flags = FILE_NAME_NORMALIZED | VOLUME_NAME_DOS;
  std::wstring target(::GetFinalPathNameByHandleW(handle.get(), nullptr, 0, flags), L'\0');
  const DWORD length = target.empty() ? 0
                                      : ::GetFinalPathNameByHandleW(handle.get(), target.data(),
                                                                    static_cast<DWORD>(target.size()), flags);
  target.resize(length > 0 && length < target.size() ? length : 0);
  return target;
}

bool processIsGone(std::uint32_t process) {
  const HANDLE handle = ::OpenProcess(SYNCHRONIZE, FALSE, process);
  if (handle == nullptr) return ::GetLastError() == ERROR_INVALID_PARAMETER;  // no such process
  const bool ended = ::WaitForSingleObject(handle, 0) == WAIT_OBJECT_0;
  ::CloseHandle(handle);
  return ended;
}

// Wine's ReplaceFileW makes its own temporary name in a buffer of MAX_PATH characters and overruns it for a
// path of that length or longer, corrupting the caller's stack; there the replacement takes MoveFileExW's route.
bool replaceFileIsSafeFor(const std::wstring& path) {
  static const bool underWine = ::GetProcAddress(::GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr;
  return !underWine || path.size() < MAX_PATH;
}

}  // namespace

struct WriteDestination::Native {
  std::wstring folder;  // the folder of the file the path leads to, with its separator; may be empty
  std::wstring name;    // the file's name in that folder
  Handle written;       // the file the streams write: the new file itself, or the temporary
  std::wstring writtenPath;
  std::wstring temporaryName;  // empty when writing in place
  Identity replacedIdentity;

  WaveResult<> prepareIn(const std::wstring& path);
  WaveResult<> prepareReplacement(const std::wstring& path);
  WaveResult<> makeTemporary();
  void removeStaleTemporaries() const;
  void removeTemporary() noexcept;
  WaveResult<> replace(std::vector<NotCarried>& notCarried);
};

WriteDestination::WriteDestination() = default;
WriteDestination::~WriteDestination() { abandon(); }

bool WriteDestination::replaces() const { return native_ && !native_->temporaryName.empty(); }

WaveResult<> WriteDestination::prepare(const tovcore::File& path) {
  abandon();
  native_ = std::make_unique<Native>();
  const std::wstring& native = path.NativePath();
  WaveResult<> prepared =
      native.empty() || namesNoFile(native) ? waveError(kWaveCreateFailed) : native_->prepareIn(native);
  if (prepared) {
    file_ = tovcore::File(tovcore::UString(native_->writtenPath.begin(), native_->writtenPath.end()));
    return prepared;
  }
  abandon();
  return prepared;
}

WaveResult<> WriteDestination::Native::prepareIn(const std::wstring& path) {
  for (int attempt = 0; attempt < kLookAttempts; ++attempt) {
    const DWORD attributes = ::GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
      const DWORD error = ::GetLastError();
      if (error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND) return waveError(kWaveCreateFailed);
      // Nothing there: made exclusively, so that two exports never write into one file; if one appeared
      // meanwhile, it is looked at again and replaced.
      written = Handle(::CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, kShareWhileWritten, nullptr,
                                     CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
      if (!written.valid() && ::GetLastError() == ERROR_FILE_EXISTS) continue;
      if (!written.valid() || ::GetFileType(written.get()) != FILE_TYPE_DISK) return waveError(kWaveCreateFailed);
      writtenPath = path;
      return {};
    }
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return waveError(kWaveCreateFailed);
    // A link is kept and the file it leads to replaced, beside that file.
    const std::wstring replaced = (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 ? linkTarget(path) : path;
    if (replaced.empty() || namesNoFile(replaced)) return waveError(kWaveCreateFailed);
    WaveResult<> prepared = prepareReplacement(replaced);
    if (prepared || prepared.error().destination != DestinationProblem::kChanged) return prepared;
  }
  return waveError(kWaveCreateFailed);
}

WaveResult<> WriteDestination::Native::prepareReplacement(const std::wstring& path) {
  const Handle replaced(::CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES, kShareAll, nullptr, OPEN_EXISTING,
                                      FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  FileFacts facts;
  if (!replaced.valid()) {
    const DWORD error = ::GetLastError();
    if (error == ERROR_FILE_NOT_FOUND) return destinationError(kWaveCreateFailed, DestinationProblem::kChanged);
    return waveError(kWaveCreateFailed);
  }
  // A console or a port under a file's name is no file; a folder that took the name meanwhile neither.
  if (::GetFileType(replaced.get()) != FILE_TYPE_DISK || !factsOf(replaced.get(), facts) ||
      (facts.attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    return waveError(kWaveCreateFailed);
  }
  replacedIdentity = facts.identity;
  // The read-only attribute is the owner's protection against exactly this.
  if ((facts.attributes & FILE_ATTRIBUTE_READONLY) != 0) {
    return destinationError(kWaveCreateFailed, DestinationProblem::kReadOnly);
  }
  // Its other names would keep the old content: the file would silently become two.
  if (facts.links > 1) return destinationError(kWaveCreateFailed, DestinationProblem::kOtherLinks);
  const std::size_t start = nameStart(path);
  folder = path.substr(0, start);
  name = path.substr(start);
  removeStaleTemporaries();
  return makeTemporary();
}

WaveResult<> WriteDestination::Native::makeTemporary() {
  const auto process = static_cast<std::uint32_t>(::GetCurrentProcessId());
  for (int attempt = 0; attempt < kTemporaryNameAttempts; ++attempt) {
    const std::wstring candidate = varn::temporaryName(name, process, temporaryNameRandom());
    const std::wstring path = folder + candidate;
    // With delete access, so that abandoning it deletes this very file, whatever has its name by then.
    Handle file(::CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE | DELETE, kShareWhileWritten, nullptr,
                              CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.valid() && ::GetLastError() == ERROR_FILE_EXISTS) continue;  // taken: draw another name
    if (!file.valid()) return waveError(kWaveCreateFailed);
    written = std::move(file);
    writtenPath = path;
    temporaryName = candidate;
    return {};
  }
  return waveError(kWaveCreateFailed);
}

// Temporary files of this name whose process is gone are what killed exports left; they go.
void WriteDestination::Native::removeStaleTemporaries() const {
  WIN32_FIND_DATAW found{};
  const HANDLE search = ::FindFirstFileW((folder + L".*.tmp").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return;
  do {
    const std::wstring candidate = found.cFileName;
    const std::optional<std::uint32_t> process = temporaryProcess(candidate, name);
    if (process && processIsGone(*process) && (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
      ::DeleteFileW((folder + candidate).c_str());
    }
  } while (::FindNextFileW(search, &found));
  ::FindClose(search);
}

void WriteDestination::Native::removeTemporary() noexcept {
  if (temporaryName.empty()) return;
  // Deleted through the handle that made it: whatever now has its name is not touched.
  FILE_DISPOSITION_INFO disposition{TRUE};
  if (!written.valid() ||
      !::SetFileInformationByHandle(written.get(), FileDispositionInfo, &disposition, sizeof disposition)) {
    // Closed already (a failed commit) or refused: by its name.
    written.reset();
    ::DeleteFileW(writtenPath.c_str());
  }
  written.reset();
  temporaryName.clear();
}

WaveResult<> WriteDestination::Native::replace(std::vector<NotCarried>& notCarried) {
  // The data reach the disk before the name does: a power cut then finds the old file or the new one, whole.
  if (!::FlushFileBuffers(written.get())) {
    return destinationError(kWaveWriteFailed, DestinationProblem::kNotFlushed, ::GetLastError());
  }
  written.reset();
  const std::wstring replacedPath = folder + name;
  // The old name must still be the file that was looked at, and open to deletion: a handle that shares no
  // deletion (an editor's lock) keeps it, and nothing is begun that cannot finish.
  Handle replaced(::CreateFileW(replacedPath.c_str(), DELETE | FILE_READ_ATTRIBUTES, kShareAll, nullptr, OPEN_EXISTING,
                                FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
  FileFacts facts;
  if (!replaced.valid()) {
    const DWORD error = ::GetLastError();
    if (error == ERROR_FILE_NOT_FOUND) return destinationError(kWaveWriteFailed, DestinationProblem::kChanged);
    return destinationError(kWaveWriteFailed, DestinationProblem::kRenameFailed, error);
  }
  if (!factsOf(replaced.get(), facts) || !(facts.identity == replacedIdentity)) {
    return destinationError(kWaveWriteFailed, DestinationProblem::kChanged);
  }
  replaced.reset();
  if (replaceFileIsSafeFor(replacedPath) && ::ReplaceFileW(replacedPath.c_str(), writtenPath.c_str(), nullptr,
                                                           REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr)) {
    temporaryName.clear();
    return {};
  }
  const DWORD replaceError = ::GetLastError();
  if (!::MoveFileExW(writtenPath.c_str(), replacedPath.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    return destinationError(kWaveWriteFailed, DestinationProblem::kRenameFailed, ::GetLastError());
  }
  temporaryName.clear();
  notCarried.push_back({NotCarried::What::kAccessList, {}, errnoOf(replaceError)});
  return {};
}

WaveResult<> WriteDestination::commit() {
  notCarried_.clear();
  if (!native_) return waveError(kWaveWriteFailed);
  WaveResult<> committed;
  if (!native_->temporaryName.empty()) committed = native_->replace(notCarried_);
  abandon();
  return committed;
}

void WriteDestination::abandon() noexcept {
  if (!native_) return;
  native_->removeTemporary();
  native_.reset();
  file_ = tovcore::File();
}

}  // namespace varn
