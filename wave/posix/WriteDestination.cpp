// The POSIX destination (see wave/WriteDestination.h). Every file is known by a descriptor from the moment it
// is found or made: the folder is opened once, names are looked up and made relative to it without following
// a link, the new file's owner, mode and attributes are set through its descriptor, and the host's stream
// opens the descriptor's own name (/proc/self/fd/N), so no one who can rename things in the folder can make
// the export write, change or expose another file.
#include "wave/WriteDestination.h"

#include <algorithm>
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <optional>
#include <signal.h>
#include <string>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include "tovcore/Text.h"
#include "wave/TemporaryName.h"

namespace varn {

namespace {

// Another name is drawn when one is taken; a folder that refuses new files refuses them all.
constexpr int kTemporaryNameAttempts = 16;
// The kernel's own limit on a chain of links.
constexpr int kMaxLinkDepth = 40;
// A file that appears or goes while the export looks is looked at again, this often.
constexpr int kLookAttempts = 4;
constexpr char kAccessListAttribute[] = "system.posix_acl_access";

class Descriptor {
 public:
  Descriptor() = default;
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor() { reset(); }
  Descriptor(Descriptor&& other) noexcept : fd_(other.release()) {}
  Descriptor& operator=(Descriptor&& other) noexcept {
    if (this != &other) {
      reset();
      fd_ = other.release();
    }
    return *this;
  }
  int get() const { return fd_; }
  bool valid() const { return fd_ >= 0; }
  int release() {
    const int fd = fd_;
    fd_ = -1;
    return fd;
  }
  void reset() noexcept {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }

 private:
  int fd_ = -1;
};

struct Identity {
  dev_t device = 0;
  ino_t inode = 0;
  bool operator==(const Identity&) const = default;
};

Identity identityOf(const struct stat& st) { return {st.st_dev, st.st_ino}; }

// The name the kernel gives an open descriptor: opening it opens that very file, not whatever a name in its
// folder now leads to.
std::string descriptorPath(int fd) { return "/proc/self/fd/" + std::to_string(fd); }

// What a name in the folder is now, the link itself if it is one; none when there is nothing or it cannot be
// looked at.
std::optional<struct stat> lookAt(int folder, const std::string& name) {
  struct stat st {};
  if (::fstatat(folder, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return std::nullopt;
  return st;
}

bool stillIs(int folder, const std::string& name, const Identity& identity) {
  const std::optional<struct stat> now = lookAt(folder, name);
  return now && !S_ISLNK(now->st_mode) && identityOf(*now) == identity;
}

// Follows the links path leads through, as opening it would: the folder and name of the file at its end (which
// may not exist yet). False for a link loop or a chain too long.
bool followLinks(std::string path, std::string& folder, std::string& name) {
  for (int depth = 0; depth <= kMaxLinkDepth; ++depth) {
    const std::size_t slash = path.find_last_of('/');
    folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    name = slash == std::string::npos ? path : path.substr(slash + 1);
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return true;
    std::string target(static_cast<std::size_t>(st.st_size > 0 ? st.st_size : 0) + 256, '\0');
    const ssize_t length = ::readlink(path.c_str(), target.data(), target.size());
    if (length < 0 || static_cast<std::size_t>(length) >= target.size()) return false;
    target.resize(static_cast<std::size_t>(length));
    path = target.starts_with('/') ? target : (slash == std::string::npos ? target : folder + "/" + target);
  }
  return false;
}

bool processIsGone(std::uint32_t process) { return ::kill(static_cast<pid_t>(process), 0) != 0 && errno == ESRCH; }

// The names of a file's extended attributes; false when they cannot be listed.
bool attributeNames(const std::string& path, std::vector<std::string>& names) {
  names.clear();
  for (;;) {
    const ssize_t size = ::listxattr(path.c_str(), nullptr, 0);
    if (size < 0) return errno == ENOTSUP;  // a file system without them: there are none
    std::string list(static_cast<std::size_t>(size), '\0');
    const ssize_t got = ::listxattr(path.c_str(), list.data(), list.size());
    if (got < 0 && errno == ERANGE) continue;  // it grew meanwhile
    if (got < 0) return false;
    for (std::size_t at = 0; at < static_cast<std::size_t>(got);) {
      const std::size_t end = list.find('\0', at);
      names.push_back(list.substr(at, end - at));
      at = end + 1;
    }
    return true;
  }
}

bool attributeValue(const std::string& path, const std::string& name, std::string& value) {
  for (;;) {
    const ssize_t size = ::getxattr(path.c_str(), name.c_str(), nullptr, 0);
    if (size < 0) return false;
    value.assign(static_cast<std::size_t>(size), '\0');
    const ssize_t got = ::getxattr(path.c_str(), name.c_str(), value.data(), value.size());
    if (got < 0 && errno == ERANGE) continue;
    if (got < 0) return false;
    value.resize(static_cast<std::size_t>(got));
    return true;
  }
}

NotCarried attributeNotCarried(const std::string& name, int error) {
  if (name == kAccessListAttribute) return {NotCarried::What::kAccessList, {}, error};
  return {NotCarried::What::kAttribute, name, error};
}

WaveError destinationError(WaveErrorCode code, DestinationProblem problem, int systemError = 0) {
  return WaveError{code, 0, problem, systemError};
}

}  // namespace

struct WriteDestination::Native {
  Descriptor folder;            // the folder of the file the path leads to
  bool folderReadable = false;  // opened for reading (listing, flushing), not only for lookups
  std::string name;             // the file's name in that folder
  Descriptor written;           // the file the streams write: the new file itself, or the temporary
  Identity writtenIdentity;
  std::string temporaryName;  // empty when writing in place
  Descriptor replaced;        // the file being replaced (only for looking at it)
  Identity replacedIdentity;

  WaveResult<> prepareIn(const std::string& path);
  WaveResult<> prepareReplacement(const struct stat& found);
  WaveResult<> makeTemporary();
  void removeStaleTemporaries() const;
  void carryAttributes(std::vector<NotCarried>& notCarried) const;
  void removeTemporary() noexcept;
  void removeNewFile() noexcept;
  WaveResult<> replace();
};

WriteDestination::WriteDestination() = default;
WriteDestination::~WriteDestination() { abandon(); }

bool WriteDestination::replaces() const { return native_ && !native_->temporaryName.empty(); }

WaveResult<> WriteDestination::prepare(const tovcore::File& path) {
  abandon();
  native_ = std::make_unique<Native>();
  WaveResult<> prepared =
      path.NativePath().empty() ? waveError(kWaveCreateFailed) : native_->prepareIn(path.NativePath());
  if (prepared) {
    // The stream opens the descriptor's name; it must be that very file (a /proc of this process is there).
    const std::string streamPath = descriptorPath(native_->written.get());
    struct stat st {};
    if (::stat(streamPath.c_str(), &st) == 0 && identityOf(st) == native_->writtenIdentity) {
      file_ = tovcore::File(tovcore::UTF8ToUTF16(streamPath));
      return prepared;
    }
    prepared = waveError(kWaveCreateFailed);
    // A new file made for nothing goes: a refused start leaves the folder as it found it.
    native_->removeNewFile();
  }
  abandon();
  return prepared;
}

WaveResult<> WriteDestination::Native::prepareIn(const std::string& path) {
  for (int attempt = 0; attempt < kLookAttempts; ++attempt) {
    std::string folderPath;
    if (!followLinks(path, folderPath, name)) return waveError(kWaveCreateFailed);
    if (name.empty() || name == "." || name == "..") return waveError(kWaveCreateFailed);  // a folder
    folder = Descriptor(::open(folderPath.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    folderReadable = folder.valid();
    if (!folder.valid() && errno == EACCES)
      folder = Descriptor(::open(folderPath.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (!folder.valid()) return waveError(kWaveCreateFailed);

    const std::optional<struct stat> found = lookAt(folder.get(), name);
    if (!found) {
      if (errno != ENOENT) return waveError(kWaveCreateFailed);
      removeStaleTemporaries();
      // Nothing there: made exclusively, so that two exports never write into one file; if one appeared
      // meanwhile, it is looked at again and replaced.
      written =
          Descriptor(::openat(folder.get(), name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
      if (!written.valid() && errno == EEXIST) continue;
      struct stat st {};
      if (!written.valid() || ::fstat(written.get(), &st) != 0) return waveError(kWaveCreateFailed);
      writtenIdentity = identityOf(st);
      return {};
    }
    if (S_ISLNK(found->st_mode)) continue;  // a link appeared where the chain ended: followed again
    if (!S_ISREG(found->st_mode)) return waveError(kWaveCreateFailed);
    WaveResult<> prepared = prepareReplacement(*found);
    if (prepared || prepared.error().destination != DestinationProblem::kChanged) return prepared;
  }
  return waveError(kWaveCreateFailed);
}

WaveResult<> WriteDestination::Native::prepareReplacement(const struct stat& found) {
  // Held open so that its owner and attributes are read from the very file at the end, wherever its name goes.
  replaced = Descriptor(::openat(folder.get(), name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
  struct stat st {};
  if (!replaced.valid() || ::fstat(replaced.get(), &st) != 0 || identityOf(st) != identityOf(found) ||
      !S_ISREG(st.st_mode)) {
    replaced.reset();
    return destinationError(kWaveCreateFailed, DestinationProblem::kChanged);
  }
  replacedIdentity = identityOf(st);
  // The write bits are the owner's protection against exactly this; root may, as cp does.
  if (::faccessat(AT_FDCWD, descriptorPath(replaced.get()).c_str(), W_OK, AT_EACCESS) != 0 &&
      (errno == EACCES || errno == EPERM)) {
    return destinationError(kWaveCreateFailed, DestinationProblem::kReadOnly);
  }
  // Its other names would keep the old content: the file would silently become two.
  if (st.st_nlink > 1) return destinationError(kWaveCreateFailed, DestinationProblem::kOtherLinks);
  // A rename over a mount point fails (EBUSY): said now rather than after the whole export.
  struct statx mount {};
  if (::statx(replaced.get(), "", AT_EMPTY_PATH, STATX_BASIC_STATS, &mount) == 0 &&
      (mount.stx_attributes_mask & mount.stx_attributes & STATX_ATTR_MOUNT_ROOT) != 0) {
    return destinationError(kWaveCreateFailed, DestinationProblem::kMountPoint);
  }
  // The kernel's rule for renaming over a file in a sticky folder, checked before the export rather than after.
  struct stat folderStat {};
  const uid_t user = ::geteuid();
  if (::fstat(folder.get(), &folderStat) == 0 && (folderStat.st_mode & S_ISVTX) != 0 && user != 0 &&
      st.st_uid != user && folderStat.st_uid != user) {
    return destinationError(kWaveCreateFailed, DestinationProblem::kStickyFolder);
  }
  removeStaleTemporaries();
  return makeTemporary();
}

WaveResult<> WriteDestination::Native::makeTemporary() {
  const auto process = static_cast<std::uint32_t>(::getpid());
  for (int attempt = 0; attempt < kTemporaryNameAttempts; ++attempt) {
    const std::string candidate = varn::temporaryName(name, process, temporaryNameRandom());
    // Open to no one but the exporter while it is written; the old file's owner and mode come at the end.
    Descriptor fd(::openat(folder.get(), candidate.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!fd.valid() && errno == EEXIST) continue;  // taken: draw another name
    struct stat st {};
    if (!fd.valid() || ::fstat(fd.get(), &st) != 0) return waveError(kWaveCreateFailed);
    written = std::move(fd);
    writtenIdentity = identityOf(st);
    temporaryName = candidate;
    return {};
  }
  return waveError(kWaveCreateFailed);
}

// Temporary files of this path whose process is gone are what killed exports left; they go.
void WriteDestination::Native::removeStaleTemporaries() const {
  if (!folderReadable) return;
  const int listing = ::dup(folder.get());
  if (listing < 0) return;
  DIR* entries = ::fdopendir(listing);
  if (entries == nullptr) {
    ::close(listing);
    return;
  }
  while (const dirent* entry = ::readdir(entries)) {
    const std::string candidate = entry->d_name;
    const std::optional<std::uint32_t> process = temporaryProcess(candidate, name);
    if (!process || !processIsGone(*process)) continue;
    const std::optional<struct stat> st = lookAt(folder.get(), candidate);
    if (st && S_ISREG(st->st_mode)) ::unlinkat(folder.get(), candidate.c_str(), 0);
  }
  ::closedir(entries);
}

// Owner and group first (a change of owner clears the set-id bits), then the attributes (the access list among
// them), then the mode. Read from the replaced file as it is now, set through the new file's descriptor.
void WriteDestination::Native::carryAttributes(std::vector<NotCarried>& notCarried) const {
  struct stat old {};
  struct stat now {};
  if (::fstat(replaced.get(), &old) != 0 || ::fstat(written.get(), &now) != 0) return;
  if ((old.st_uid != now.st_uid || old.st_gid != now.st_gid) && ::fchown(written.get(), old.st_uid, old.st_gid) != 0) {
    const int error = errno;
    if (old.st_uid != now.st_uid) notCarried.push_back({NotCarried::What::kOwner, {}, error});
    // The owner may still give the file a group of theirs.
    if (old.st_gid != now.st_gid && ::fchown(written.get(), static_cast<uid_t>(-1), old.st_gid) != 0) {
      notCarried.push_back({NotCarried::What::kGroup, {}, errno});
    }
  }
  const std::string oldPath = descriptorPath(replaced.get());
  const std::string newPath = descriptorPath(written.get());
  std::vector<std::string> oldNames;
  std::vector<std::string> newNames;
  if (!attributeNames(oldPath, oldNames)) {
    notCarried.push_back({NotCarried::What::kAttribute, {}, errno});
  } else {
    for (const std::string& attribute : oldNames) {
      std::string value;
      if (!attributeValue(oldPath, attribute, value) ||
          ::fsetxattr(written.get(), attribute.c_str(), value.data(), value.size(), 0) != 0) {
        notCarried.push_back(attributeNotCarried(attribute, errno));
      }
    }
    // What the new file got from its folder (a default access list) and the old one did not have, goes.
    if (attributeNames(newPath, newNames)) {
      for (const std::string& attribute : newNames) {
        if (std::find(oldNames.begin(), oldNames.end(), attribute) == oldNames.end()) {
          ::fremovexattr(written.get(), attribute.c_str());
        }
      }
    }
  }
  ::fchmod(written.get(), old.st_mode & 07777);
}

void WriteDestination::Native::removeNewFile() noexcept {
  if (temporaryName.empty() && written.valid() && stillIs(folder.get(), name, writtenIdentity)) {
    ::unlinkat(folder.get(), name.c_str(), 0);
  }
}

void WriteDestination::Native::removeTemporary() noexcept {
  // Only while the name is still the file this export made: another file put there is someone else's.
  if (!temporaryName.empty() && stillIs(folder.get(), temporaryName, writtenIdentity)) {
    ::unlinkat(folder.get(), temporaryName.c_str(), 0);
  }
  temporaryName.clear();
}

WaveResult<> WriteDestination::Native::replace() {
  // Both names must still be the files they were: otherwise someone else put a file there, and the rename
  // would put it, not the export, in the old file's place (or replace a file no one asked to replace).
  if (!stillIs(folder.get(), name, replacedIdentity) || !stillIs(folder.get(), temporaryName, writtenIdentity)) {
    return destinationError(kWaveWriteFailed, DestinationProblem::kChanged);
  }
  // The data and the attributes reach the disk before the name does: a power cut then finds the old file or
  // the new one, whole.
  if (::fsync(written.get()) != 0) return destinationError(kWaveWriteFailed, DestinationProblem::kNotFlushed, errno);
  if (::renameat(folder.get(), temporaryName.c_str(), folder.get(), name.c_str()) != 0) {
    return destinationError(kWaveWriteFailed, DestinationProblem::kRenameFailed, errno);
  }
  temporaryName.clear();
  if (folderReadable && ::fsync(folder.get()) != 0) {
    return destinationError(kWaveWriteFailed, DestinationProblem::kNotFlushed, errno);
  }
  // A file swapped in between the look and the rename took the place instead.
  if (!stillIs(folder.get(), name, writtenIdentity))
    return destinationError(kWaveWriteFailed, DestinationProblem::kChanged);
  return {};
}

WaveResult<> WriteDestination::commit() {
  notCarried_.clear();
  if (!native_) return waveError(kWaveWriteFailed);
  WaveResult<> committed;
  if (!native_->temporaryName.empty()) {
    native_->carryAttributes(notCarried_);
    committed = native_->replace();
  }
  abandon();
  return committed;
}

void WriteDestination::abandon() noexcept {
  if (!native_) return;
  native_->removeTemporary();
  native_.reset();
  file_ = tovcore::File();
}

}  // namespace varn
