#include "OutputFile.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <stdexcept>
#include <unistd.h>

#include "FileProblem.h"
#include "StandardStreamName.h"

namespace varnhost {

OutputFile::OutputFile(const std::string& path)
    : path_(namesStandardStream(path) ? "standard output" : path),
      fd_(namesStandardStream(path) ? ::fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 0)
                                    : ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644)) {
  if (fd_ < 0) throw FileProblem(systemProblem("cannot create", path_, errno));
}

OutputFile::~OutputFile() { ::close(fd_); }

void writeAll(int fd, const void* data, std::size_t size, const std::string& shown) {
  const auto* bytes = static_cast<const char*>(data);
  while (size > 0) {
    const ssize_t n = ::write(fd, bytes, size);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno == EPIPE) throw OutputClosed(shown);
    if (n <= 0) throw FileProblem(systemProblem("cannot write", shown, n < 0 ? errno : ENOSPC));
    bytes += n;
    size -= static_cast<std::size_t>(n);
  }
}

void OutputFile::write(const void* data, std::size_t size) { writeAll(fd_, data, size, path_); }

}  // namespace varnhost
