#pragma once
// Where the bytes of a new file go. A path that names nothing is written in place, and whatever a failed
// export leaves there stays. A path that names a regular file, itself or at the end of a chain of links, is
// replaced only by a complete file: the bytes go to a temporary file beside the file the links lead to, which
// takes that file's place by a rename (one file system, so all at once) with its permission bits, or goes away;
// the old file stays as it was until then. Anything else a path may name (a folder, a FIFO, a device, a socket,
// a link loop) is refused before anything is touched, so an export never deletes it or writes into it.
#include <filesystem>

#include "tovcore/File.h"

namespace varn {

class WriteDestination {
 public:
  WriteDestination() = default;
  ~WriteDestination() { abandon(); }
  WriteDestination(const WriteDestination&) = delete;
  WriteDestination& operator=(const WriteDestination&) = delete;

  // Decides where the bytes for path go, making the temporary file for a replacement; false (nothing touched)
  // when the path cannot be written as above.
  bool prepare(const tovcore::File& path);
  // The file the streams write: the path itself, or the temporary file.
  const tovcore::File& file() const { return file_; }
  bool replaces() const { return !temporary_.empty(); }
  // The new file is complete: the temporary file takes the old one's place. False when it cannot; the
  // temporary file then stays pending until abandoned.
  bool commit();
  // Removes a temporary file that did not take the old file's place; the old file stays as it was.
  void abandon() noexcept;

 private:
  tovcore::File file_;
  std::filesystem::path replaced_;   // the file the links lead to
  std::filesystem::path temporary_;  // empty when writing in place or once committed
  std::filesystem::perms permissions_ = std::filesystem::perms::none;
};

}  // namespace varn
