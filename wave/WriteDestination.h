#pragma once
// Where the bytes of a new file go. This is the one part of the plug-in that calls the operating system
// itself rather than the host: each platform implements it in a folder of its own (wave/posix/), because
// safe replacing needs what the host's File and streams do not offer (a file made relative to its folder and
// known by its descriptor, its identity, its owner and attributes, a flush to stable storage).
//
// A path that names nothing is created exclusively and written in place; whatever a failed export leaves there
// stays. If a file appears there meanwhile, the export replaces it instead. A path that names a regular file,
// itself or at the end of a chain of links, is replaced only by a complete file: the bytes go to a temporary
// file made exclusively beside the file the links lead to, which takes that file's place by a rename once it
// is complete and on stable storage, carrying the old file's owner, mode and attributes; the old file stays as
// it was until then. Nothing is done to either by name but the rename, and that only while both still are the
// files they were. Anything else a path may name (a folder, a FIFO, a device, a socket, a link loop), a file
// the caller may not write, one with other hard links, or one the folder lets only its owner replace, is
// refused before anything is touched.
#include <memory>
#include <string>
#include <vector>

#include "tovcore/File.h"
#include "wave/WaveResult.h"

namespace varn {

// Something of the replaced file the new one could not be given; the export still succeeds.
struct NotCarried {
  enum class What : std::uint8_t { kOwner, kGroup, kAccessList, kAttribute };
  What what;
  std::string attribute;  // the extended attribute's name, for kAttribute
  int systemError;
};

class WriteDestination {
 public:
  WriteDestination();
  ~WriteDestination();
  WriteDestination(const WriteDestination&) = delete;
  WriteDestination& operator=(const WriteDestination&) = delete;

  // Decides where the bytes for path go, making the file they are written to. Fails with kWaveCreateFailed
  // (and a DestinationProblem where one says more) with nothing touched.
  WaveResult<> prepare(const tovcore::File& path);
  // What the host's streams open to write: a path that names the very file prepare made, whatever happens to
  // the names in its folder meanwhile.
  const tovcore::File& file() const { return file_; }
  bool replaces() const;
  // The new file is complete: a replacement takes the old file's place. Fails with kWaveWriteFailed and a
  // DestinationProblem; the old file then stays as it was (kNotFlushed after the rename: the new file is in
  // place but may not survive a power cut).
  WaveResult<> commit();
  // Removes a temporary file that did not take the old file's place; the old file stays as it was. A file
  // written in place stays.
  void abandon() noexcept;
  // What the last commit could not carry over from the replaced file.
  const std::vector<NotCarried>& notCarried() const { return notCarried_; }

 private:
  struct Native;  // the platform's descriptors and identities
  std::unique_ptr<Native> native_;
  tovcore::File file_;
  std::vector<NotCarried> notCarried_;
};

}  // namespace varn
