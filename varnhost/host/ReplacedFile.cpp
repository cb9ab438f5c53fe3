#include "ReplacedFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <filesystem>

#include "FileProblem.h"
#include "OutputFile.h"
#include "StandardStreams.h"

namespace varnhost {

namespace {

// The path a symbolic link leads to, followed to its end; the path itself when it is none.
std::string finalTarget(const std::string& path) {
  std::error_code error;
  const std::filesystem::path target = std::filesystem::weakly_canonical(path, error);
  return error ? path : target.string();
}

mode_t permissionsFor(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) == 0) return st.st_mode & 07777;
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

}  // namespace

void writeReplacing(const std::string& path, std::span<const unsigned char> bytes) {
  if (namesStandardStream(path)) {
    writeAll(STDOUT_FILENO, bytes.data(), bytes.size(), "standard output");
    return;
  }
  if (const std::optional<std::string> problem = writeProblem(path, path)) throw FileProblem(*problem);
  const std::filesystem::path target = finalTarget(path);
  std::string temporary = (target.parent_path() / ("." + target.filename().string() + ".XXXXXX.tmp")).string();
  const int fd = ::mkstemps(temporary.data(), 4);
  if (fd < 0) throw FileProblem(systemProblem("cannot write", path, errno));
  try {
    writeAll(fd, bytes.data(), bytes.size(), path);
    if (::fchmod(fd, permissionsFor(target.string())) != 0 || ::close(fd) != 0) {
      throw FileProblem(systemProblem("cannot write", path, errno));
    }
  } catch (...) {
    ::close(fd);
    ::unlink(temporary.c_str());
    throw;
  }
  if (::rename(temporary.c_str(), target.c_str()) != 0) {
    const int error = errno;
    ::unlink(temporary.c_str());
    throw FileProblem(systemProblem("cannot replace", path, error));
  }
}

}  // namespace varnhost
