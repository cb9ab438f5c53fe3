/*
 * Gives the host POSIX-like file, folder and process calls on top of Win32. A UTF-8 name passes
 * through nativeName and openNative to a handle, and descriptorFor wraps that in a C runtime
 * descriptor, which owns the handle from then on. Reads and writes go back from the descriptor to
 * the handle and call Win32 directly. Failures are translated by errnoOf, mostly through failed,
 * which has to run before another Win32 call can replace the last error. Where Windows has no
 * counterpart, a function gives a fixed answer that sends the caller another way.
 */
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <random>

#include "host/SystemCalls.h"
#include "tovcore/File.h"

namespace varnhost::sys {

namespace {

// Windows' reasons in POSIX's numbers, so that the host's messages read as on Linux.
int errnoOf(DWORD error) {
  // Several Windows errors share one number: a missing drive or network share reads as ENOENT just
  // as a missing file does, and a file locked by another program reads as EACCES. An error not
  // listed here becomes EIO.
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME: return ENOENT;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_WRITE_PROTECT: return EACCES;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL: return ENOSPC;
    case ERROR_ALREADY_EXISTS:
    case ERROR_FILE_EXISTS: return EEXIST;
    case ERROR_BROKEN_PIPE:
    case ERROR_NO_DATA:
    case ERROR_PIPE_NOT_CONNECTED:  // Wine's word for a Linux pipe whose reader has gone
      return EPIPE;
    case ERROR_DIRECTORY: return ENOTDIR;
    case ERROR_DIR_NOT_EMPTY: return ENOTEMPTY;
    case ERROR_TOO_MANY_OPEN_FILES: return EMFILE;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY: return ENOMEM;
    case ERROR_FILENAME_EXCED_RANGE: return ENAMETOOLONG;
    case ERROR_NOT_SAME_DEVICE: return EXDEV;
    case ERROR_INVALID_NAME:
    case ERROR_BAD_PATHNAME:
    case ERROR_INVALID_PARAMETER: return EINVAL;
    case ERROR_CALL_NOT_IMPLEMENTED:
    case ERROR_NOT_SUPPORTED: return ENOSYS;
    default: return EIO;
  }
}

// Sets errno from the last Win32 failure; returns `result` for the caller to pass on.
template <typename T>
T failed(T result) {
  errno = errnoOf(::GetLastError());
  return result;
}

// The name the plug-in's File makes of the text (the \\?\ form for a long one); empty when it has none.
std::wstring nativeName(const std::string& path) {
  const tovcore::NativePathText native = tovcore::File(tovcore::UTF8ToUTF16(path)).NativePath();
  return std::wstring(native.begin(), native.end());
}

std::string utf8(std::wstring_view text) { return tovcore::UTF16ToUTF8(tovcore::UString(text.begin(), text.end())); }

// The descriptor still owns the handle, so it is closed through closeFile and not with
// CloseHandle.
HANDLE handleOf(int fd) { return reinterpret_cast<HANDLE>(::_get_osfhandle(fd)); }

// With every share mode given, an open descriptor here does not stop the plug-in or another
// program from opening, renaming or deleting the file meanwhile.
constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
// One call moves at most this much: the count of ReadFile and WriteFile is 32 bits.
constexpr std::size_t kMaxTransfer = std::size_t{1} << 30;

// A handle for the name, or INVALID_HANDLE_VALUE with errno set. A folder opens only for its attributes.
HANDLE openNative(const std::string& path, DWORD access, DWORD disposition, DWORD flags = FILE_ATTRIBUTE_NORMAL) {
  const std::wstring name = nativeName(path);
  if (name.empty()) {
    errno = EINVAL;
    return INVALID_HANDLE_VALUE;
  }
  const HANDLE handle = ::CreateFileW(name.c_str(), access, kShareAll, nullptr, disposition, flags, nullptr);
  if (handle != INVALID_HANDLE_VALUE) return handle;
  // Kept before GetFileAttributesW, which may replace the last error. Windows answers access
  // denied both for a forbidden file and for a folder opened without backup semantics; the
  // attributes tell the two apart.
  const DWORD error = ::GetLastError();
  const DWORD attributes = ::GetFileAttributesW(name.c_str());
  // As on Linux, a folder opened as a file is "Is a directory", not "Permission denied".
  errno = error == ERROR_ACCESS_DENIED && attributes != INVALID_FILE_ATTRIBUTES &&
                  (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0
              ? EISDIR
              : errnoOf(error);
  return INVALID_HANDLE_VALUE;
}

int descriptorFor(HANDLE handle, int flags) {
  // openNative has already set errno for this case, so it is left as it is.
  if (handle == INVALID_HANDLE_VALUE) return -1;
  const int fd = ::_open_osfhandle(reinterpret_cast<intptr_t>(handle), flags | _O_BINARY | _O_NOINHERIT);
  // The runtime takes the handle over only on success; on failure it would leak unless closed
  // here.
  if (fd < 0) {
    ::CloseHandle(handle);
    errno = EMFILE;
  }
  return fd;
}

// Only a disk file or folder gets a size, a volume and an identity. Pipes and character devices
// keep the zeros of FileStatus, so those fields do not tell one stream from another.
std::optional<FileStatus> statusOfHandle(HANDLE handle) {
  FileStatus status;
  switch (::GetFileType(handle)) {
    case FILE_TYPE_DISK: {
      BY_HANDLE_FILE_INFORMATION info{};
      if (!::GetFileInformationByHandle(handle, &info)) return failed(std::optional<FileStatus>());
      status.kind = (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? FileKind::kFolder : FileKind::kRegular;
      status.size = (std::uint64_t{info.nFileSizeHigh} << 32) | info.nFileSizeLow;
      status.volume = info.dwVolumeSerialNumber;
      // The two 32-bit halves make one 64-bit number, as for the size above: a high half of 1 and
      // a low half of 5 give 4294967301. The high half is widened before the shift, which would
      // otherwise be undefined.
      status.identity = (std::uint64_t{info.nFileIndexHigh} << 32) | info.nFileIndexLow;
      return status;
    }
    case FILE_TYPE_PIPE: status.kind = FileKind::kStream; return status;
    case FILE_TYPE_CHAR: status.kind = FileKind::kDevice; return status;
    default: errno = EBADF; return std::nullopt;
  }
}

OVERLAPPED at(std::uint64_t offset) {
  OVERLAPPED position{};
  // The cast keeps the low 32 bits and the next line takes the rest: offset 4294967301 becomes
  // Offset 5 and OffsetHigh 1.
  position.Offset = static_cast<DWORD>(offset);
  position.OffsetHigh = static_cast<DWORD>(offset >> 32);
  return position;
}

}  // namespace

std::optional<FileStatus> statusOf(const std::string& path) {
  // Backup semantics are what let CreateFileW open a folder, and asking only for attributes lets
  // the call succeed on a file whose contents this user may not read. Links are followed, as stat
  // does.
  const HANDLE handle =
      openNative(path, FILE_READ_ATTRIBUTES, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_BACKUP_SEMANTICS);
  if (handle == INVALID_HANDLE_VALUE) return std::nullopt;
  const std::optional<FileStatus> status = statusOfHandle(handle);
  ::CloseHandle(handle);
  return status;
}

std::optional<FileStatus> statusOf(int fd) {
  const HANDLE handle = handleOf(fd);
  if (handle == INVALID_HANDLE_VALUE) {
    errno = EBADF;
    return std::nullopt;
  }
  return statusOfHandle(handle);
}

int openForReading(const std::string& path) {
  return descriptorFor(openNative(path, GENERIC_READ, OPEN_EXISTING), _O_RDONLY);
}

int openForWriting(const std::string& path, bool create) {
  // CREATE_ALWAYS empties an existing file at the moment it is opened, before a byte is written;
  // OPEN_EXISTING leaves its contents alone and fails when the name is missing.
  return descriptorFor(openNative(path, GENERIC_WRITE, create ? CREATE_ALWAYS : OPEN_EXISTING), _O_WRONLY);
}

int duplicateStandardOutput() { return ::_dup(kStandardOutput); }

int closeFile(int fd) noexcept { return ::_close(fd) == 0 ? 0 : errno; }

long long readSome(int fd, void* bytes, std::size_t count) {
  DWORD got = 0;
  // Going to the handle passes by the C runtime's text mode, which would alter line ends and stop
  // at Ctrl-Z. A request above kMaxTransfer is cut, so 3 GiB asked for gives at most 1 GiB, and a
  // caller that needs it all has to loop.
  if (::ReadFile(handleOf(fd), bytes, static_cast<DWORD>(std::min(count, kMaxTransfer)), &got, nullptr)) return got;
  const DWORD error = ::GetLastError();
  if (error == ERROR_BROKEN_PIPE || error == ERROR_HANDLE_EOF) return 0;  // the writer closed its end
  errno = errnoOf(error);
  return -1;
}

long long readAt(int fd, void* bytes, std::size_t count, std::uint64_t offset) {
  OVERLAPPED position = at(offset);
  DWORD got = 0;
  // On a synchronous handle, such as openForReading makes, this also moves the file position,
  // which pread does not do; a readSome after it goes on from there.
  if (::ReadFile(handleOf(fd), bytes, static_cast<DWORD>(std::min(count, kMaxTransfer)), &got, &position)) {
    return got;
  }
  // A read at or past the end fails with this error when an offset is given, where pread would
  // return 0.
  if (::GetLastError() == ERROR_HANDLE_EOF) return 0;
  return failed(-1LL);
}

long long writeSome(int fd, const void* bytes, std::size_t count) {
  DWORD put = 0;
  // The count may be less than asked, at the latest above kMaxTransfer, so the caller goes on from
  // what was written.
  if (::WriteFile(handleOf(fd), bytes, static_cast<DWORD>(std::min(count, kMaxTransfer)), &put, nullptr)) return put;
  return failed(-1LL);
}

// With nothing returned every time, the caller copies through its buffer.
std::optional<long long> sendFile(int, int, std::uint64_t, std::size_t) { return std::nullopt; }

// A pipe is looked at without reading (PeekNamedPipe), a console waited on; a file is always readable.
bool readableSoon(int fd, int milliseconds) {
  const HANDLE handle = handleOf(fd);
  switch (::GetFileType(handle)) {
    case FILE_TYPE_PIPE: {
      constexpr DWORD kLook = 10;
      for (int waited = 0;; waited += static_cast<int>(kLook)) {
        DWORD available = 0;
        // A failed look counts as readable too: the writer may have closed the pipe, and the read
        // that follows reports the end or the error.
        if (!::PeekNamedPipe(handle, nullptr, 0, nullptr, &available, nullptr) || available > 0) return true;
        // Tested after the look, so that 0 milliseconds still looks once. With 25 the looks come
        // at 0, 10, 20 and 30, and the last one gives up: the wait is rounded up to whole steps of
        // kLook.
        if (waited >= milliseconds) return false;
        ::Sleep(kLook);
      }
    }
    // A wait that fails is not a timeout and so gives true, leaving the read to report the error.
    case FILE_TYPE_CHAR: return ::WaitForSingleObject(handle, static_cast<DWORD>(milliseconds)) != WAIT_TIMEOUT;
    default: return true;
  }
}

// Windows tells a pipe's writer that the reader has gone only when it writes: the write then fails with EPIPE.
bool readerGone(int) { return false; }

// Windows takes such a hint only when a file is opened, as a flag of CreateFileW, so there is
// nothing to do for an open descriptor.
void adviseSequential(int) {}

// A console, not just any character device (NUL is one too).
bool isTerminal(int fd) {
  DWORD mode = 0;
  return ::GetConsoleMode(handleOf(fd), &mode) != 0;
}

bool mayWriteFile(const std::string& path) {
  // Opening is the test: Windows checks the access list, the read-only attribute and other
  // programs' share modes at once. OPEN_EXISTING neither makes nor empties the file.
  const HANDLE handle = openNative(path, FILE_WRITE_DATA, OPEN_EXISTING);
  if (handle == INVALID_HANDLE_VALUE) return false;
  ::CloseHandle(handle);
  return true;
}

// Windows keeps no write bit on a folder (its read-only attribute means something else): what its access list
// refuses shows when the file is made.
bool mayWriteFolder(const std::string& path) {
  const std::wstring name = nativeName(path);
  const DWORD attributes = name.empty() ? INVALID_FILE_ATTRIBUTES : ::GetFileAttributesW(name.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return failed(false);
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
    errno = ENOTDIR;
    return false;
  }
  return true;
}

std::optional<std::uint64_t> freeBytes(const std::string& folder) {
  ULARGE_INTEGER available{};
  const std::wstring name = nativeName(folder);
  // The first figure is what this user may still take, quotas included, not all that is free on
  // the volume; the two totals are not asked for.
  if (name.empty() || !::GetDiskFreeSpaceExW(name.c_str(), &available, nullptr, nullptr)) return std::nullopt;
  return available.QuadPart;
}

// NTFS journals a new name itself: the file's own bytes are what FlushFileBuffers must reach the disk.
std::optional<int> flushToStableStorage(const std::string& path) {
  // FlushFileBuffers needs a handle with write access, so a file that may only be read fails here
  // with its errno.
  const HANDLE handle = openNative(path, GENERIC_WRITE, OPEN_EXISTING);
  if (handle == INVALID_HANDLE_VALUE) return errno;
  const bool flushed = ::FlushFileBuffers(handle) != 0;
  // Read before CloseHandle can replace it; it has a meaning only when the flush failed.
  const DWORD error = ::GetLastError();
  ::CloseHandle(handle);
  if (!flushed) return errnoOf(error);
  return std::nullopt;
}

std::string finalTarget(const std::string& path) {
  const HANDLE handle = openNative(path, FILE_READ_ATTRIBUTES, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS);
  if (handle == INVALID_HANDLE_VALUE) return path;
  std::wstring name(MAX_PATH, L'\0');
  DWORD length = ::GetFinalPathNameByHandleW(handle, name.data(), static_cast<DWORD>(name.size()), 0);
  // When the buffer is too short the result is the size needed, with the closing null; when it
  // fits, the length without it. A path of 300 characters gives 301 first, the buffer grows to
  // 302, and the second call returns 300.
  if (length >= name.size()) {
    name.resize(length + 1);
    length = ::GetFinalPathNameByHandleW(handle, name.data(), static_cast<DWORD>(name.size()), 0);
  }
  ::CloseHandle(handle);
  // Reached when the call failed or the path grew again between the two calls; the name as given
  // is then the answer.
  if (length == 0 || length >= name.size()) return path;
  name.resize(length);
  return utf8(name);
}

int makeReplacement(const std::string& target, std::string& name) {
  const std::size_t slash = target.find_last_of("/\\");
  const std::string folder = slash == std::string::npos ? std::string() : target.substr(0, slash + 1);
  const std::string file = slash == std::string::npos ? target : target.substr(slash + 1);
  for (int attempt = 0; attempt < 100; ++attempt) {
    // For C:\a\song.wav and process 1234 the first name tried is C:\a\.song.wav.1234-0.tmp. It
    // lies in the target's folder, so the rename does not cross volumes.
    name = folder + "." + file + "." + std::to_string(::GetCurrentProcessId()) + "-" + std::to_string(attempt) + ".tmp";
    const HANDLE handle = openNative(name, GENERIC_WRITE, CREATE_NEW);
    // CREATE_NEW refuses a name that exists, so a leftover is never overwritten. Only that refusal
    // moves on to the next number; success and other failures end the search, the latter as -1
    // with openNative's errno.
    if (handle != INVALID_HANDLE_VALUE || errno != EEXIST) return descriptorFor(handle, _O_WRONLY);
  }
  errno = EEXIST;
  return -1;
}

// The replacement takes the folder's inherited access list, as a new file there would.
int keepPermissions(int, const std::string&) { return 0; }

int renameOver(const std::string& replacement, const std::string& target) {
  const std::wstring from = nativeName(replacement);
  const std::wstring to = nativeName(target);
  if (from.empty() || to.empty()) return EINVAL;
  // Without MOVEFILE_COPY_ALLOWED a move to another volume fails, as EXDEV, and is not turned into
  // a copy. Write-through makes the call return only once the move has reached the disk.
  if (::MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) return 0;
  return errnoOf(::GetLastError());
}

void removeFile(const std::string& path) noexcept {
  const std::wstring name = nativeName(path);
  if (!name.empty()) ::DeleteFileW(name.c_str());
}

std::string makeUniqueFolder(const std::string& prefix) {
  static constexpr char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  std::mt19937_64 random(std::random_device{}() ^
                         static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()));
  // Both bounds are included: the array holds 62 characters and a closing null, 63 in all, so the
  // last letter is at 61.
  std::uniform_int_distribution<std::size_t> letter(0, sizeof kLetters - 2);
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string name = prefix;
    for (int i = 0; i < 6; ++i) name += kLetters[letter(random)];
    const std::wstring native = nativeName(name);
    if (native.empty()) break;
    // CreateDirectoryW fails on a name already there, so success means that this call made the
    // folder. A clash draws six new letters; another error ends the search.
    if (::CreateDirectoryW(native.c_str(), nullptr)) return name;
    if (::GetLastError() != ERROR_ALREADY_EXISTS) return failed(std::string());
  }
  errno = EEXIST;
  return {};
}

std::vector<std::string> folderEntries(const std::string& folder) {
  std::vector<std::string> names;
  const std::wstring pattern = nativeName(folder + "\\*");
  WIN32_FIND_DATAW found{};
  const HANDLE search = pattern.empty() ? INVALID_HANDLE_VALUE : ::FindFirstFileW(pattern.c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return names;
  // FindFirstFileW has already filled in the first entry, so it is handled before the next one is
  // asked for.
  do {
    const std::wstring_view name = found.cFileName;
    if (name != L"." && name != L"..") names.push_back(utf8(name));
  } while (::FindNextFileW(search, &found));
  ::FindClose(search);
  return names;
}

// A folder in the user's own %TEMP%, and no link or junction to one elsewhere.
bool isOwnFolder(const std::string& path) {
  const std::wstring name = nativeName(path);
  const DWORD attributes = name.empty() ? INVALID_FILE_ATTRIBUTES : ::GetFileAttributesW(name.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 &&
         (attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0;
}

// A link or junction in it is removed itself, never followed: RemoveDirectoryW on a folder link removes the link.
void removeFolder(const std::string& path) noexcept {
  if (isOwnFolder(path)) {
    // The names are all gathered before the first removal, so deleting does not disturb the
    // listing.
    for (const std::string& entry : folderEntries(path)) {
      const std::wstring name = nativeName(path + "\\" + entry);
      // DeleteFileW fails on folders and folder links, which RemoveDirectoryW then tries. A
      // subfolder with something in it stays, and so does the folder around it.
      if (!::DeleteFileW(name.c_str())) ::RemoveDirectoryW(name.c_str());
    }
  }
  const std::wstring name = nativeName(path);
  if (!name.empty()) ::RemoveDirectoryW(name.c_str());
}

int openUnnamedFile(const std::string&, std::string&) {
  errno = ENOSYS;
  return -1;
}

long long processId() { return ::GetCurrentProcessId(); }

bool processRuns(long long pid) {
  // A number beyond 32 bits would be cut by the cast to some other process's: 4294967297 would ask
  // about 1.
  if (pid <= 0 || pid > 0xFFFFFFFFLL) return false;
  const HANDLE process = ::OpenProcess(SYNCHRONIZE, FALSE, static_cast<DWORD>(pid));
  if (process == nullptr) return ::GetLastError() == ERROR_ACCESS_DENIED;  // someone else's
  // A process that has ended can still be opened while someone holds a handle to it. Its handle is
  // signalled from its end on, so only a wait that times out means it runs.
  const bool runs = ::WaitForSingleObject(process, 0) == WAIT_TIMEOUT;
  ::CloseHandle(process);
  return runs;
}

std::u16string pathForPlugIn(const std::string& path) {
  const std::wstring name = nativeName(path);
  // Asked with no buffer, the call returns the size with the closing null; the second call returns
  // the length without it. C:\a.wav gives 9 and then 8, and the resize drops the null. The path is
  // worked out as text, so the file need not exist.
  const DWORD needed = name.empty() ? 0 : ::GetFullPathNameW(name.c_str(), 0, nullptr, nullptr);
  std::wstring full(needed, L'\0');
  const DWORD length = needed == 0 ? 0 : ::GetFullPathNameW(name.c_str(), needed, full.data(), nullptr);
  if (length == 0 || length >= needed) return tovcore::UTF8ToUTF16(path);  // the plug-in says what is wrong
  full.resize(length);
  return std::u16string(full.begin(), full.end());
}

std::string errorText(int error) { return std::strerror(error); }

bool displayNamed() { return true; }

std::string whyNoDisplay() { return "this process has no visible desktop to show a window on"; }

std::string whyNoTerminal() { return "this process has no console"; }

std::string whyNeitherDisplay() { return "no desktop to show a window on"; }

}  // namespace varnhost::sys
