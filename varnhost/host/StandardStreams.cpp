#include "StandardStreams.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/sendfile.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <charconv>
#include <csignal>
#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

#include "FileProblem.h"
#include "HostObjects.h"
#include "OutputFile.h"
#include "tovcore/File.h"

namespace varnhost {

namespace {

constexpr const char* kStandardInput = "standard input";
constexpr const char* kStandardOutput = "standard output";

// A pipe, FIFO or socket: nothing the plug-in can seek in.
bool isStream(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && (S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode));
}

// Something that exists and is neither a file the plug-in may replace nor a folder: a device or a FIFO.
bool isSpecial(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode);
}

// Everything from one descriptor to the other, through a buffer (sendfile needs a file to read from).
void copyStream(int from, int to, const std::string& fromShown, const std::string& toShown) {
  std::array<char, 1 << 16> buffer;
  for (;;) {
    const ssize_t n = ::read(from, buffer.data(), buffer.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) throw FileProblem(systemProblem("cannot read", fromShown, errno));
    if (n == 0) return;
    writeAll(to, buffer.data(), static_cast<std::size_t>(n), toShown);
  }
}

// A piece of a delivery: small enough that a stop is seen soon, large enough to cost nothing.
constexpr std::size_t kDeliveryPiece = std::size_t{8} << 20;

// The spool file to the descriptor, counting what arrived: sendfile where the kernel can, else through a
// buffer, each piece from the offset that arrived so far (a short write sends the rest again). A write that a
// signal interrupts returns what it wrote; `stop` is asked then and between pieces.
Delivery copySpool(int from, int to, const std::string& toShown, const std::function<bool()>& stop) {
  Delivery delivery;
  struct stat st {};
  if (::fstat(from, &st) == 0) delivery.total = static_cast<std::uint64_t>(st.st_size);
  std::vector<char> buffer;  // only where sendfile cannot write to the target
  for (;;) {
    if (stop()) {
      delivery.outcome = Delivery::Outcome::kInterrupted;
      return delivery;
    }
    auto offset = static_cast<off_t>(delivery.sent);
    ssize_t n = 0;
    if (buffer.empty()) {
      n = ::sendfile(to, from, &offset, kDeliveryPiece);
      if (n < 0 && (errno == EINVAL || errno == ENOSYS)) {
        buffer.resize(std::size_t{1} << 16);
        continue;
      }
    } else {
      const ssize_t got = ::pread(from, buffer.data(), buffer.size(), offset);
      if (got < 0 && errno != EINTR) throw FileProblem(systemProblem("cannot read", "the spool file", errno));
      n = got > 0 ? ::write(to, buffer.data(), static_cast<std::size_t>(got)) : got;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno == EPIPE) {
      delivery.outcome = Delivery::Outcome::kReaderClosed;
      return delivery;
    }
    if (n < 0) throw FileProblem(systemProblem("cannot write", toShown, errno));
    if (n == 0) return delivery;
    delivery.sent += static_cast<std::uint64_t>(n);
  }
}

std::filesystem::path spoolFolder() {
  std::error_code ec;
  const std::filesystem::path folder = std::filesystem::temp_directory_path(ec);
  return ec ? std::filesystem::path("/tmp") : folder;
}

constexpr std::string_view kSpoolPrefix = "varnhost-";
constexpr std::string_view kSpoolName = "stdout.wav";

// The files in a spool folder of ours (the spool, and whatever the plug-in made beside it), then the folder.
// Entries are removed relative to the folder, opened without following a link, so nothing outside it is hit.
void removeSpoolFolder(const std::string& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return;
  if (DIR* dir = ::fdopendir(fd)) {
    while (const dirent* entry = ::readdir(dir)) {
      const std::string_view name = entry->d_name;
      if (name != "." && name != "..") ::unlinkat(fd, entry->d_name, 0);
    }
    ::closedir(dir);
  } else {
    ::close(fd);
  }
  ::rmdir(folder.c_str());
}

// The process number in a spool folder's name "varnhost-PID-XXXXXX", if it is one.
std::optional<pid_t> spoolOwner(std::string_view name) {
  if (!name.starts_with(kSpoolPrefix)) return std::nullopt;
  name.remove_prefix(kSpoolPrefix.size());
  const std::size_t dash = name.find('-');
  if (dash == std::string_view::npos || name.size() - dash - 1 != 6) return std::nullopt;
  pid_t pid = 0;
  const auto [end, error] = std::from_chars(name.data(), name.data() + dash, pid);
  if (error != std::errc{} || end != name.data() + dash || pid <= 0) return std::nullopt;
  return pid;
}

// Spool folders of ours whose process is gone (a SIGKILL gives no chance to clean up). A process of that
// number that still runs, whoever's, keeps its folder.
void removeStaleSpools(const std::filesystem::path& folder) {
  DIR* dir = ::opendir(folder.c_str());
  if (dir == nullptr) return;
  std::vector<std::string> stale;
  while (const dirent* entry = ::readdir(dir)) {
    const std::optional<pid_t> owner = spoolOwner(entry->d_name);
    if (!owner || *owner == ::getpid() || ::kill(*owner, 0) == 0 || errno != ESRCH) continue;
    struct stat st {};
    if (::fstatat(::dirfd(dir), entry->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(st.st_mode) &&
        st.st_uid == ::geteuid()) {
      stale.push_back((folder / entry->d_name).string());
    }
  }
  ::closedir(dir);
  for (const std::string& path : stale) removeSpoolFolder(path);
}

}  // namespace

bool namesSameFile(const std::string& a, const std::string& b) {
  const auto identity = [](const std::string& name, struct stat& st) {
    const std::string native = tovcore::File(utf16(name)).NativePath();
    return !native.empty() && ::stat(native.c_str(), &st) == 0;
  };
  struct stat first {};
  struct stat second {};
  return identity(a, first) && identity(b, second) && first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

InputPath::InputPath(const std::string& argument) : path_(argument), shown_(argument) {
  const bool standard = namesStandardStream(argument);
  if (!standard && !isStream(argument)) return;
  if (standard) shown_ = kStandardInput;
  const std::string folder = spoolFolder().string();
  // Unnamed: nothing is left behind however the program ends. The plug-in opens it again by its /proc name.
  spool_ = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  if (spool_ < 0) throw FileProblem(systemProblem("cannot make a temporary file in", folder, errno));
  int from = STDIN_FILENO;
  if (!standard) {
    from = ::open(argument.c_str(), O_RDONLY | O_CLOEXEC);
    if (from < 0) throw FileProblem(systemProblem("cannot read", shown_, errno));
  }
  try {
    copyStream(from, spool_, shown_, "a temporary file in " + folder);
  } catch (...) {
    if (!standard) ::close(from);
    throw;
  }
  if (!standard) ::close(from);
  path_ = "/proc/self/fd/" + std::to_string(spool_);
}

InputPath::~InputPath() {
  if (spool_ >= 0) ::close(spool_);
}

OutputPath::OutputPath(const std::string& argument) : target_(argument), path_(argument), shown_(argument) {
  const bool standard = namesStandardStream(argument);
  if (!standard && !isSpecial(argument)) return;
  if (standard) shown_ = kStandardOutput;
  // Named, because the plug-in writes by path; in a folder of its own, so that the path names nothing until
  // the plug-in makes the file (written in place) and no other user can reach it.
  const std::filesystem::path folder = spoolFolder();
  removeStaleSpools(folder);
  std::string name = (folder / (std::string(kSpoolPrefix) + std::to_string(::getpid()) + "-XXXXXX")).string();
  if (::mkdtemp(name.data()) == nullptr) {
    throw FileProblem(systemProblem("cannot make a temporary folder in", folder.string(), errno));
  }
  spoolFolder_ = name;
  spool_ = path_ = name + "/" + std::string(kSpoolName);
}

OutputPath::~OutputPath() {
  if (!spoolFolder_.empty()) removeSpoolFolder(spoolFolder_);
}

std::string OutputPath::writtenShown() const {
  return spool_.empty() ? shown_ : "the temporary file " + spool_ + " (for " + shown_ + ", in $TMPDIR)";
}

bool OutputPath::readerGone() const {
  if (!namesStandardStream(target_)) return false;
  pollfd out{STDOUT_FILENO, 0, 0};
  return ::poll(&out, 1, 0) == 1 && (out.revents & POLLERR) != 0;
}

Delivery OutputPath::deliver(const std::function<bool()>& stop) {
  if (spool_.empty()) return {};
  const int from = ::open(spool_.c_str(), O_RDONLY | O_CLOEXEC);
  if (from < 0) throw FileProblem(systemProblem("cannot read", spool_, errno));
  const bool standard = namesStandardStream(target_);
  const int to = standard ? STDOUT_FILENO : ::open(target_.c_str(), O_WRONLY | O_CLOEXEC);
  if (to < 0) {
    const int error = errno;
    ::close(from);
    throw FileProblem(systemProblem("cannot write", shown_, error));
  }
  const auto closeBoth = [&] {
    ::close(from);
    if (!standard) ::close(to);
  };
  try {
    const Delivery delivery = copySpool(from, to, shown_, stop);
    closeBoth();
    return delivery;
  } catch (...) {
    closeBoth();
    throw;
  }
}

}  // namespace varnhost
