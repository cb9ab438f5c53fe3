#pragma once
// A small tmpfs mounted on a folder of the test's own scratch directory: a disk that really fills, so that a
// write fails with ENOSPC part-way as on a full volume. Mounting needs root; CI runs `make check` as root, so
// these tests run there. Without the right to mount, the test fails loudly rather than skipping.
#include <cstdint>
#include <filesystem>
#include <string>

namespace varntest {

class SmallTmpfs {
 public:
  // Mounts a tmpfs of `bytes` (a multiple of the page size) on `folder`, which is created.
  SmallTmpfs(std::filesystem::path folder, std::uint64_t bytes);
  // Unmounts, also when the test failed.
  ~SmallTmpfs();
  SmallTmpfs(const SmallTmpfs&) = delete;
  SmallTmpfs& operator=(const SmallTmpfs&) = delete;

  bool mounted() const { return mounted_; }
  std::filesystem::path path(const std::string& name) const { return folder_ / name; }
  // Fills the volume with a file of its own until a write fails; returns the bytes that file holds. Removing
  // that file (`freeFiller`) gives the space back.
  std::uint64_t fill();
  // Leaves exactly `bytes` (rounded down to whole pages) free: a filler file takes the rest.
  void leaveFree(std::uint64_t bytes);
  void freeFiller();
  std::uint64_t freeBytes() const;

 private:
  std::filesystem::path folder_;
  bool mounted_ = false;
};

}  // namespace varntest
