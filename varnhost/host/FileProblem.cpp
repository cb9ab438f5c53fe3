/*
 * Turns the state of a path into one sentence of error text, or nothing when no obstacle is found.
 * The checks go through sys calls whose reason is read from errno, so it has to be taken before
 * another call can change it. writeStopped looks first for what can change during a write and then
 * falls back on writeProblem. Throughout, path is what is examined and shown is the name put in
 * the message.
 */
#include "FileProblem.h"

#include <cerrno>
#include <filesystem>

#include "SystemCalls.h"

namespace varnhost {

namespace {

std::string folderOf(const std::string& path) {
  const std::filesystem::path parent = std::filesystem::path(path).parent_path();
  return parent.empty() ? "." : parent.string();
}

std::optional<std::string> cannot(const char* what, const std::string& shown, int error) {
  return systemProblem(what, shown, error);
}

}  // namespace

std::string systemProblem(const std::string& what, const std::string& shown, int error) {
  return what + " " + shown + ": " + sys::errorText(error);
}

std::optional<std::string> readProblem(const std::string& path, const std::string& shown) {
  const std::optional<sys::FileStatus> status = sys::statusOf(path);
  if (!status) return cannot("cannot read", shown, errno);
  if (status->kind == sys::FileKind::kFolder) return cannot("cannot read", shown, EISDIR);
  // Refused before the open below, since opening a pipe for reading can wait for a writer.
  if (status->kind != sys::FileKind::kRegular && status->kind != sys::FileKind::kBlockDevice) {
    return "cannot read " + shown + ": not a regular file";
  }
  // Opened to see: permissions, ACLs and a process out of descriptors all show only then.
  const int fd = sys::openForReading(path);
  if (fd < 0) return cannot("cannot read", shown, errno);
  sys::closeFile(fd);
  return std::nullopt;
}

std::optional<std::string> writeProblem(const std::string& path, const std::string& shown) {
  // The writer replaces the file: it needs the folder as well as the file itself.
  const std::string folder = folderOf(path);
  // A missing file is no obstacle here: ENOENT leads on to the folder checks, which decide whether
  // one can be created.
  if (const std::optional<sys::FileStatus> status = sys::statusOf(path)) {
    if (status->kind == sys::FileKind::kFolder) return cannot("cannot write", shown, EISDIR);
    if (!sys::mayWriteFile(path)) return cannot("cannot write", shown, errno);
  } else if (errno != ENOENT) {
    return cannot("cannot write", shown, errno);
  }
  const std::optional<sys::FileStatus> folderStatus = sys::statusOf(folder);
  if (!folderStatus) {
    // Saved before the messages are built, as string allocation may change errno.
    const int error = errno;
    if (error == ENOENT) return "cannot write " + shown + ": the folder " + folder + " does not exist";
    return "cannot write " + shown + ": the folder " + folder + ": " + sys::errorText(error);
  }
  if (folderStatus->kind != sys::FileKind::kFolder) return "cannot write " + shown + ": " + folder + " is not a folder";
  if (!sys::mayWriteFolder(folder)) {
    const int error = errno;
    return "cannot write " + shown + ": the folder " + folder + ": " + sys::errorText(error);
  }
  return std::nullopt;
}

std::optional<std::string> writeStopped(const std::string& path, const std::string& shown, std::uint64_t neededBytes) {
  if (!sys::statusOf(path) && errno == ENOENT) return "cannot write " + shown + ": the file was removed";
  // Zero free bytes is tested by itself, because with neededBytes 0 the comparison 0 < 0 would
  // miss a full file system. Unknown free space falls through to writeProblem.
  if (const std::optional<std::uint64_t> free = sys::freeBytes(folderOf(path));
      free && (*free == 0 || *free < neededBytes)) {
    return cannot("cannot write", shown, ENOSPC);
  }
  return writeProblem(path, shown);
}

}  // namespace varnhost
