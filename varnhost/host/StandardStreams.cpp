#include "StandardStreams.h"

#include <fcntl.h>
#include <sys/sendfile.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <filesystem>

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

// A file to the descriptor: sendfile where the kernel can, else through a buffer.
void copyFile(int from, int to, const std::string& fromShown, const std::string& toShown) {
  for (;;) {
    const ssize_t n = ::sendfile(to, from, nullptr, std::size_t{1} << 30);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EINVAL || errno == ENOSYS)) return copyStream(from, to, fromShown, toShown);
    if (n < 0) throw FileProblem(systemProblem("cannot write", toShown, errno));
    if (n == 0) return;
  }
}

std::filesystem::path spoolFolder() {
  std::error_code ec;
  const std::filesystem::path folder = std::filesystem::temp_directory_path(ec);
  return ec ? std::filesystem::path("/tmp") : folder;
}

}  // namespace

bool namesStandardStream(const std::string& argument) { return argument == kStandardStreamArgument; }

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
  // Named, because the writer replaces the file at its path; removed once delivered or given up.
  std::string name = (spoolFolder() / "varnhost-XXXXXX.wav").string();
  const int fd = ::mkstemps(name.data(), 4);
  if (fd < 0) throw FileProblem(systemProblem("cannot make a temporary file in", spoolFolder().string(), errno));
  ::close(fd);
  spool_ = path_ = name;
}

OutputPath::~OutputPath() {
  if (!spool_.empty()) ::unlink(spool_.c_str());
}

void OutputPath::deliver() {
  if (spool_.empty()) return;
  const int from = ::open(spool_.c_str(), O_RDONLY | O_CLOEXEC);
  if (from < 0) throw FileProblem(systemProblem("cannot read", spool_, errno));
  const bool standard = namesStandardStream(target_);
  const int to = standard ? STDOUT_FILENO : ::open(target_.c_str(), O_WRONLY | O_CLOEXEC);
  if (to < 0) {
    const int error = errno;
    ::close(from);
    throw FileProblem(systemProblem("cannot write", shown_, error));
  }
  try {
    copyFile(from, to, spool_, shown_);
  } catch (...) {
    ::close(from);
    if (!standard) ::close(to);
    throw;
  }
  ::close(from);
  if (!standard) ::close(to);
}

}  // namespace varnhost
