#include "tovcore/File.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "NativeFile.h"
#include "tovcore/Error.h"

namespace tovcore {

namespace {

// The bytes the OS gets for a path, or "" when the text has none that stand for exactly it: a NUL would end
// the name early, and a lone surrogate that escapes no byte (or escapes bytes that form UTF-8 after all)
// would narrow to the name of some other file.
std::string nativePathOf(const UString& path) {
  if (path.find(u'\0') != UString::npos) return {};
  std::string native = UTF16ToUTF8(path);
  if (UTF8ToUTF16(native) != path) return {};
  return native;
}

}  // namespace

File::File(const UString& path) : path_(path), native_(nativePathOf(path)) {}

bool File::Exists() const {
  struct stat st {};
  return !native_.empty() && ::stat(native_.c_str(), &st) == 0;
}

void File::Create(bool failIfExists) {
  const int flags = O_WRONLY | O_CREAT | O_CLOEXEC | (failIfExists ? O_EXCL : 0);
  const int fd = native_.empty() ? -1 : ::open(native_.c_str(), flags, 0666);
  if (fd < 0) {
    ThrowError(0, "$$$/tovcore/file/Error/Create=Cannot create the file @0: @1", 105, 50, true, {path_},
               {detail::systemErrorText(native_.empty() ? EINVAL : errno)}, {}, {});
  }
  ::close(fd);
}

void File::Delete() {
  if (::unlink(native_.c_str()) != 0 && errno != ENOENT) {
    ThrowError(0, "$$$/tovcore/file/Error/Delete=Cannot delete the file @0: @1", 105, 51, true, {path_},
               {detail::systemErrorText(errno)}, {}, {});
  }
}

std::uint64_t File::Size(int /*flags*/) const {
  struct stat st {};
  if (::stat(native_.c_str(), &st) != 0) {
    ThrowError(0, "$$$/tovcore/file/Error/Size=Cannot read the size of @0: @1", 105, 52, true, {path_},
               {detail::systemErrorText(errno)}, {}, {});
  }
  return static_cast<std::uint64_t>(st.st_size);
}

}  // namespace tovcore
