#include "StableStorage.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <memory>
#include <unistd.h>

#include "FileProblem.h"

namespace varnhost {

namespace {

[[noreturn]] void cannotFlush(const std::string& shown, int error) {
  throw FileProblem(systemProblem("cannot flush", shown, error) + " (it may not survive a power cut)");
}

void flushDescriptor(const char* path, int flags, const std::string& shown) {
  const int fd = ::open(path, flags | O_CLOEXEC);
  if (fd < 0) cannotFlush(shown, errno);
  const int flushed = ::fsync(fd);
  const int error = errno;
  ::close(fd);
  if (flushed != 0) cannotFlush(shown, error);
}

}  // namespace

void flushToStableStorage(const std::string& path, const std::string& shown) {
  flushDescriptor(path.c_str(), O_RDONLY, shown);
  // The folder that holds the name of the file the links lead to.
  const std::unique_ptr<char, decltype(&std::free)> resolved(::realpath(path.c_str(), nullptr), &std::free);
  if (!resolved) cannotFlush(shown, errno);
  std::string folder = resolved.get();
  folder.resize(folder.find_last_of('/') == 0 ? 1 : folder.find_last_of('/'));
  flushDescriptor(folder.c_str(), O_RDONLY | O_DIRECTORY, shown);
}

}  // namespace varnhost
