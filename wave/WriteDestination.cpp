#include "wave/WriteDestination.h"

#include <cstdint>
#include <cstdio>
#include <exception>
#include <random>
#include <string>

#include "tovcore/Text.h"

namespace varn {

namespace {

namespace fs = std::filesystem;

// Another name is drawn when one is taken; a folder that refuses new files refuses them all.
constexpr int kTemporaryNameAttempts = 16;
constexpr std::size_t kMaxNameBytes = 255;
constexpr std::size_t kDecorationBytes = 1 + 1 + 8 + 4;  // ".", ".", eight hex digits, ".tmp"

// ".<name>.<eight hex digits>.tmp" beside the file: hidden, sorted next to it, and recognisable as what an
// interrupted export left. A long name is cut so that the temporary name still fits the file system's limit.
fs::path temporaryBeside(const fs::path& file, std::uint32_t random) {
  std::string name = file.filename().native();
  if (name.size() > kMaxNameBytes - kDecorationBytes) name.resize(kMaxNameBytes - kDecorationBytes);
  char digits[9];
  std::snprintf(digits, sizeof digits, "%08x", static_cast<unsigned>(random));
  return file.parent_path() / ("." + name + "." + digits + ".tmp");
}

// While it is written the new file is open to no one the old one kept out; the writer itself needs to open it.
fs::perms whileWriting(fs::perms old) {
  return (old & (fs::perms::owner_all | fs::perms::group_all | fs::perms::others_all)) | fs::perms::owner_read |
         fs::perms::owner_write;
}

}  // namespace

bool WriteDestination::prepare(const tovcore::File& path) {
  abandon();
  const fs::path native = path.NativePath();
  if (native.empty()) return false;
  std::error_code ec;
  const fs::file_status status = fs::status(native, ec);  // follows links
  if (status.type() == fs::file_type::not_found) {
    // Nothing there, or a link to nothing yet: opening the path makes the file (at the link's end).
    file_ = path;
    return true;
  }
  if (ec || status.type() != fs::file_type::regular) return false;
  const fs::path replaced = fs::canonical(native, ec);
  if (ec) return false;
  try {
    std::random_device random;
    for (int attempt = 0; attempt < kTemporaryNameAttempts; ++attempt) {
      const fs::path temporary = temporaryBeside(replaced, random());
      tovcore::File candidate(tovcore::UTF8ToUTF16(temporary.native()));
      if (candidate.NativePath() != temporary.native()) return false;
      try {
        candidate.Create(true);
      } catch (const std::exception&) {
        if (fs::exists(fs::symlink_status(temporary, ec))) continue;  // taken: draw another name
        return false;
      }
      file_ = candidate;
      replaced_ = replaced;
      temporary_ = temporary;
      permissions_ = status.permissions() & fs::perms::mask;
      fs::permissions(temporary_, whileWriting(permissions_), ec);
      if (ec) {
        abandon();
        return false;
      }
      return true;
    }
  } catch (const std::exception&) {
    // No source of random names: the old file is not replaced.
  }
  return false;
}

bool WriteDestination::commit() {
  if (temporary_.empty()) return true;
  std::error_code ec;
  fs::permissions(temporary_, permissions_, ec);
  if (!ec) fs::rename(temporary_, replaced_, ec);
  if (ec) return false;
  temporary_.clear();
  return true;
}

void WriteDestination::abandon() noexcept {
  if (temporary_.empty()) return;
  std::error_code ec;
  fs::remove(temporary_, ec);
  temporary_.clear();
}

}  // namespace varn
