/*
 * Answers the host's file, folder and process requests with POSIX and Linux calls, keeping no
 * state of its own. Functions that return a descriptor or a byte count pass on the call's -1 and
 * leave errno as it was set; closing, flushing, setting permissions and renaming hand back the
 * error number itself. In replacing a file, keepPermissions needs the descriptor from
 * makeReplacement still open, while renameOver works by name alone.
 */
#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/sendfile.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>

#include "host/SystemCalls.h"
#include "tovcore/Text.h"

namespace varnhost::sys {

namespace {

FileStatus statusFrom(const struct stat& st) {
  FileStatus status;
  status.kind = S_ISREG(st.st_mode)                            ? FileKind::kRegular
                : S_ISDIR(st.st_mode)                          ? FileKind::kFolder
                : S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode) ? FileKind::kStream
                : S_ISBLK(st.st_mode)                          ? FileKind::kBlockDevice
                                                               : FileKind::kDevice;
  status.size = static_cast<std::uint64_t>(st.st_size);
  status.volume = static_cast<std::uint64_t>(st.st_dev);
  status.identity = static_cast<std::uint64_t>(st.st_ino);
  return status;
}

std::optional<int> flushDescriptor(const char* path, int flags) {
  const int fd = ::open(path, flags | O_CLOEXEC);
  if (fd < 0) return errno;
  const int flushed = ::fsync(fd);
  // Saved before close, which may put its own error in errno.
  const int error = errno;
  ::close(fd);
  if (flushed != 0) return error;
  return std::nullopt;
}

}  // namespace

std::optional<FileStatus> statusOf(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return std::nullopt;
  return statusFrom(st);
}

std::optional<FileStatus> statusOf(int fd) {
  struct stat st {};
  if (::fstat(fd, &st) != 0) return std::nullopt;
  return statusFrom(st);
}

int openForReading(const std::string& path) { return ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY); }

int openForWriting(const std::string& path, bool create) {
  return create ? ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644)
                : ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
}

int duplicateStandardOutput() { return ::fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 0); }

int closeFile(int fd) noexcept { return ::close(fd) == 0 ? 0 : errno; }

long long readSome(int fd, void* bytes, std::size_t count) { return ::read(fd, bytes, count); }

long long readAt(int fd, void* bytes, std::size_t count, std::uint64_t offset) {
  return ::pread(fd, bytes, count, static_cast<off_t>(offset));
}

long long writeSome(int fd, const void* bytes, std::size_t count) { return ::write(fd, bytes, count); }

std::optional<long long> sendFile(int to, int from, std::uint64_t offset, std::size_t count) {
  // sendfile reads at this offset and advances the local copy, leaving the file position of `from`
  // alone; the caller has to add the returned count to its own offset.
  auto at = static_cast<off_t>(offset);
  const ssize_t n = ::sendfile(to, from, &at, count);
  if (n < 0 && (errno == EINVAL || errno == ENOSYS)) return std::nullopt;
  return n;
}

bool readableSoon(int fd, int milliseconds) {
  pollfd waiting{fd, POLLIN, 0};
  // Only a timeout gives 0. End of input, an error on the stream and a failed poll, a signal's
  // EINTR among them, all count as readable.
  return ::poll(&waiting, 1, milliseconds) != 0;
}

bool readerGone(int fd) {
  // No events are asked for: poll reports POLLERR regardless, and Linux sets it on a pipe's write
  // end once no reader is left.
  pollfd out{fd, 0, 0};
  return ::poll(&out, 1, 0) == 1 && (out.revents & POLLERR) != 0;
}

void adviseSequential(int fd) { ::posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL); }

bool isTerminal(int fd) { return ::isatty(fd) == 1; }

bool mayWriteFile(const std::string& path) { return ::access(path.c_str(), W_OK) == 0; }

bool mayWriteFolder(const std::string& path) { return ::access(path.c_str(), W_OK | X_OK) == 0; }

std::optional<std::uint64_t> freeBytes(const std::string& folder) {
  struct statvfs fs {};
  if (::statvfs(folder.c_str(), &fs) != 0) return std::nullopt;
  // f_bavail leaves out the blocks reserved for root and counts in units of f_frsize: 1000 blocks
  // of 4096 bytes give 4096000.
  return std::uint64_t{fs.f_bavail} * fs.f_frsize;
}

std::optional<int> flushToStableStorage(const std::string& path) {
  if (const std::optional<int> error = flushDescriptor(path.c_str(), O_RDONLY)) return error;
  // The folder that holds the name of the file the links lead to.
  const std::unique_ptr<char, decltype(&std::free)> resolved(::realpath(path.c_str(), nullptr), &std::free);
  if (!resolved) return errno;
  std::string folder = resolved.get();
  // Cuts the file name off: /a/song.wav has its last slash at 2 and leaves /a, while /song.wav has
  // it at 0 and must keep one character, the root itself.
  folder.resize(folder.find_last_of('/') == 0 ? 1 : folder.find_last_of('/'));
  return flushDescriptor(folder.c_str(), O_RDONLY | O_DIRECTORY);
}

std::string finalTarget(const std::string& path) {
  std::error_code error;
  // Resolves the part of the path that exists and appends the rest, so a file not made yet still
  // gets its folder's real path.
  const std::filesystem::path target = std::filesystem::weakly_canonical(path, error);
  return error ? path : target.string();
}

int makeReplacement(const std::string& target, std::string& name) {
  const std::filesystem::path path(target);
  name = (path.parent_path() / ("." + path.filename().string() + ".XXXXXX.tmp")).string();
  // The 4 is the length of ".tmp", which mkstemps must leave alone while it fills in the six X's
  // before it. Being in the target's folder keeps the later rename within one directory.
  return ::mkstemps(name.data(), 4);
}

int keepPermissions(int fd, const std::string& target) {
  mode_t mode = 0;
  struct stat st {};
  if (::stat(target.c_str(), &st) == 0) {
    mode = st.st_mode & 07777;
  } else {
    // The umask can be read only by setting it, so it is put straight back. With a mask of 022 a
    // new file gets 0666 & ~022 = 0644 in place of mkstemps' 0600.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    mode = 0666 & ~mask;
  }
  return ::fchmod(fd, mode) == 0 ? 0 : errno;
}

int renameOver(const std::string& replacement, const std::string& target) {
  return ::rename(replacement.c_str(), target.c_str()) == 0 ? 0 : errno;
}

void removeFile(const std::string& path) noexcept { ::unlink(path.c_str()); }

std::string makeUniqueFolder(const std::string& prefix) {
  std::string name = prefix + "XXXXXX";
  return ::mkdtemp(name.data()) == nullptr ? std::string() : name;
}

std::vector<std::string> folderEntries(const std::string& folder) {
  std::vector<std::string> names;
  DIR* dir = ::opendir(folder.c_str());
  if (dir == nullptr) return names;
  while (const dirent* entry = ::readdir(dir)) {
    const std::string name = entry->d_name;
    if (name != "." && name != "..") names.push_back(name);
  }
  ::closedir(dir);
  return names;
}

bool isOwnFolder(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid();
}

// Entries are removed relative to the folder, opened without following a link, so nothing outside it is hit.
void removeFolder(const std::string& path) noexcept {
  const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return;
  if (DIR* dir = ::fdopendir(fd)) {
    while (const dirent* entry = ::readdir(dir)) {
      const std::string_view name = entry->d_name;
      // Without AT_REMOVEDIR a subfolder is not removed, and the rmdir below then fails and leaves
      // the folder standing.
      if (name != "." && name != "..") ::unlinkat(fd, entry->d_name, 0);
    }
    ::closedir(dir);
  } else {
    ::close(fd);
  }
  ::rmdir(path.c_str());
}

// Unnamed: nothing is left behind however the program ends. The plug-in opens it again by its /proc name.
int openUnnamedFile(const std::string& folder, std::string& path) {
  const int fd = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  // The path works only while fd stays open and only within this process, since /proc/self means
  // whichever process looks it up.
  if (fd >= 0) path = "/proc/self/fd/" + std::to_string(fd);
  return fd;
}

long long processId() { return ::getpid(); }

bool processRuns(long long pid) {
  // Signal 0 is only checked, not delivered; EPERM means the process exists but is someone else's.
  // The range test comes first because kill takes 0 and negative numbers for process groups.
  return pid > 0 && pid <= INT_MAX && (::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH);
}

std::u16string pathForPlugIn(const std::string& path) { return tovcore::UTF8ToUTF16(path); }

bool displayNamed() {
  const char* display = std::getenv("DISPLAY");
  return display != nullptr && *display != '\0';
}

std::string whyNoDisplay() {
  return displayNamed() ? std::string("DISPLAY is ") + std::getenv("DISPLAY") + ", which does not answer"
                        : "DISPLAY is not set";
}

std::string whyNoTerminal() { return "/dev/tty cannot be opened as a terminal"; }

std::string whyNeitherDisplay() { return "no display (DISPLAY is not set or does not answer)"; }

std::string errorText(int error) { return std::strerror(error); }

}  // namespace varnhost::sys
