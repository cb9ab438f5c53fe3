/*
 * Writes the bytes to a temporary file, gives it the target's permissions, closes it and only then
 * renames it over the target. A failure in any of these steps removes the temporary file before
 * the exception leaves.
 */
#include "ReplacedFile.h"

#include <cerrno>
#include <utility>

#include "FileProblem.h"
#include "OutputFile.h"
#include "StandardStreams.h"
#include "SystemCalls.h"

namespace varnhost {

void writeReplacing(const std::string& path, std::span<const unsigned char> bytes) {
  if (namesStandardStream(path)) {
    writeAll(sys::kStandardOutput, bytes.data(), bytes.size(), "standard output");
    return;
  }
  if (const std::optional<std::string> problem = writeProblem(path, path)) throw FileProblem(*problem);
  // Resolved first, because renaming onto a symbolic link would replace the link itself.
  const std::string target = sys::finalTarget(path);
  std::string temporary;
  int fd = sys::makeReplacement(target, temporary);
  if (fd < 0) throw FileProblem(systemProblem("cannot write", path, errno));
  try {
    writeAll(fd, bytes.data(), bytes.size(), path);
    if (const int error = sys::keepPermissions(fd, target); error != 0) {
      throw FileProblem(systemProblem("cannot write", path, error));
    }
    // The exchange sets fd to -1 before the result is checked, so the handler below cannot close
    // it twice. A close can report a delayed write error, hence the check before the rename.
    if (const int error = sys::closeFile(std::exchange(fd, -1)); error != 0) {
      throw FileProblem(systemProblem("cannot write", path, error));
    }
  } catch (...) {
    if (fd >= 0) sys::closeFile(fd);
    sys::removeFile(temporary);
    throw;
  }
  if (const int error = sys::renameOver(temporary, target); error != 0) {
    sys::removeFile(temporary);
    throw FileProblem(systemProblem("cannot replace", path, error));
  }
}

}  // namespace varnhost
