/*
 * Mounts a small in-memory volume so that tests can run out of disk space on purpose. The object's
 * lifetime is the mount's: the constructor mounts and the destructor unmounts. In between, fill
 * and leaveFree use up room by appending to one filler file, and freeFiller gives that room back.
 */
#include "SmallTmpfs.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace varntest {

namespace {

constexpr char kFillerName[] = "filler";

}  // namespace

SmallTmpfs::SmallTmpfs(std::filesystem::path folder, std::uint64_t bytes) : folder_(std::move(folder)) {
  std::filesystem::create_directories(folder_);
  const std::string options = "size=" + std::to_string(bytes) + ",mode=0755";
  if (::mount("tmpfs", folder_.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) != 0) {
    ADD_FAILURE() << "cannot mount a tmpfs on " << folder_ << ": " << std::strerror(errno)
                  << " (these tests need root, as `make check` in CI has)";
    return;
  }
  mounted_ = true;
}

SmallTmpfs::~SmallTmpfs() {
  if (!mounted_) return;
  // A stream a failed test left open would keep the volume busy; detach it so the folder can go.
  if (::umount2(folder_.c_str(), 0) != 0) ::umount2(folder_.c_str(), MNT_DETACH);
}

// Free blocks times their size, so 256 blocks of 4096 bytes are 1 MiB. A failed query also gives
// 0.
std::uint64_t SmallTmpfs::freeBytes() const {
  struct statvfs st {};
  if (::statvfs(folder_.c_str(), &st) != 0) return 0;
  return static_cast<std::uint64_t>(st.f_bavail) * st.f_frsize;
}

// Writes until the volume takes no more, and returns the filler's whole size, including what
// earlier calls appended.
std::uint64_t SmallTmpfs::fill() {
  const int fd = ::open(path(kFillerName).c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  EXPECT_GE(fd, 0) << "cannot make the filler file";
  if (fd < 0) return 0;
  const std::vector<char> ones(4096, 1);
  for (;;) {
    const ssize_t n = ::write(fd, ones.data(), ones.size());
    if (n <= 0) break;
  }
  ::close(fd);
  return std::filesystem::file_size(path(kFillerName));
}

void SmallTmpfs::leaveFree(std::uint64_t bytes) {
  const std::uint64_t page = static_cast<std::uint64_t>(::sysconf(_SC_PAGESIZE));
  const std::uint64_t available = freeBytes();
  ASSERT_GE(available, bytes) << "the volume has less room than the test wants to leave";
  // Rounded up to whole pages, so at most `bytes` stay free: with 102400 free, 10000 to leave and
  // 4096-byte pages, 94208 are taken and 8192 remain.
  const std::uint64_t take = (available - bytes + page - 1) / page * page;
  const int fd = ::open(path(kFillerName).c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  ASSERT_GE(fd, 0) << "cannot make the filler file";
  const std::vector<char> ones(page, 1);
  for (std::uint64_t done = 0; done < take; done += page) {
    if (::write(fd, ones.data(), ones.size()) != static_cast<ssize_t>(ones.size())) break;
  }
  ::close(fd);
}

// The error code keeps remove from throwing when it fails.
void SmallTmpfs::freeFiller() {
  std::error_code ec;
  std::filesystem::remove(path(kFillerName), ec);
}

}  // namespace varntest
