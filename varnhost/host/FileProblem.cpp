#include "FileProblem.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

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
  return what + " " + shown + ": " + std::strerror(error);
}

std::optional<std::string> readProblem(const std::string& path, const std::string& shown) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return cannot("cannot read", shown, errno);
  if (S_ISDIR(st.st_mode)) return cannot("cannot read", shown, EISDIR);
  if (!S_ISREG(st.st_mode) && !S_ISBLK(st.st_mode)) return "cannot read " + shown + ": not a regular file";
  // Opened to see: permissions, ACLs and a process out of descriptors all show only then.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return cannot("cannot read", shown, errno);
  ::close(fd);
  return std::nullopt;
}

std::optional<std::string> writeProblem(const std::string& path, const std::string& shown) {
  // The writer replaces the file: it needs the folder as well as the file itself.
  const std::string folder = folderOf(path);
  struct stat st {};
  if (::stat(path.c_str(), &st) == 0) {
    if (S_ISDIR(st.st_mode)) return cannot("cannot write", shown, EISDIR);
    if (::access(path.c_str(), W_OK) != 0) return cannot("cannot write", shown, errno);
  } else if (errno != ENOENT) {
    return cannot("cannot write", shown, errno);
  }
  struct stat folderStat {};
  if (::stat(folder.c_str(), &folderStat) != 0) {
    const int error = errno;
    if (error == ENOENT) return "cannot write " + shown + ": the folder " + folder + " does not exist";
    return "cannot write " + shown + ": the folder " + folder + ": " + std::strerror(error);
  }
  if (!S_ISDIR(folderStat.st_mode)) return "cannot write " + shown + ": " + folder + " is not a folder";
  if (::access(folder.c_str(), W_OK | X_OK) != 0) {
    const int error = errno;
    return "cannot write " + shown + ": the folder " + folder + ": " + std::strerror(error);
  }
  return std::nullopt;
}

std::optional<std::string> writeStopped(const std::string& path, const std::string& shown, std::uint64_t neededBytes) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0 && errno == ENOENT) return "cannot write " + shown + ": the file was removed";
  struct statvfs fs {};
  if (::statvfs(folderOf(path).c_str(), &fs) == 0 &&
      (fs.f_bavail == 0 || std::uint64_t{fs.f_bavail} * fs.f_frsize < neededBytes)) {
    return cannot("cannot write", shown, ENOSPC);
  }
  return writeProblem(path, shown);
}

}  // namespace varnhost
