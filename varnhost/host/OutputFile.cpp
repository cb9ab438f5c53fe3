/*
 * Opens a path for writing, or duplicates standard output for "-", and sends bytes through a loop
 * that turns short writes into complete ones. That loop takes a plain descriptor, so code without
 * an OutputFile can share it.
 */
#include "OutputFile.h"

#include <cerrno>
#include <cstring>
#include <stdexcept>

#include "FileProblem.h"
#include "StandardStreamName.h"
#include "SystemCalls.h"

namespace varnhost {

OutputFile::OutputFile(const std::string& path)
    : path_(namesStandardStream(path) ? "standard output" : path),
      fd_(namesStandardStream(path) ? sys::duplicateStandardOutput() : sys::openForWriting(path, true)) {
  if (fd_ < 0) throw FileProblem(systemProblem("cannot create", path_, errno));
}

OutputFile::~OutputFile() { sys::closeFile(fd_); }

void writeAll(int fd, const void* data, std::size_t size, const std::string& shown) {
  const auto* bytes = static_cast<const char*>(data);
  while (size > 0) {
    const long long n = sys::writeSome(fd, bytes, size);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno == EPIPE) throw OutputClosed(shown);
    // Zero bytes accepted sets no errno, so it is reported as a full disk; retrying it could loop
    // forever.
    if (n <= 0) throw FileProblem(systemProblem("cannot write", shown, n < 0 ? errno : ENOSPC));
    bytes += n;
    size -= static_cast<std::size_t>(n);
  }
}

void OutputFile::write(const void* data, std::size_t size) { writeAll(fd_, data, size, path_); }

}  // namespace varnhost
