#include "StandardStreams.h"

#include <array>
#include <cerrno>
#include <charconv>
#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

#include "FileProblem.h"
#include "HostObjects.h"
#include "OutputFile.h"
#include "SystemCalls.h"
#include "tovcore/File.h"

namespace varnhost {

namespace {

constexpr const char* kStandardInput = "standard input";
constexpr const char* kStandardOutput = "standard output";

// A pipe, FIFO or socket: nothing the plug-in can seek in.
bool isStream(const std::string& path) {
  const std::optional<sys::FileStatus> status = sys::statusOf(path);
  return status && status->kind == sys::FileKind::kStream;
}

// Something that exists and is neither a file the plug-in may replace nor a folder: a device or a FIFO.
bool isSpecial(const std::string& path) {
  const std::optional<sys::FileStatus> status = sys::statusOf(path);
  return status && status->kind != sys::FileKind::kRegular && status->kind != sys::FileKind::kFolder;
}

// Everything from one descriptor to the other, through a buffer (sendfile needs a file to read from).
void copyStream(int from, int to, const std::string& fromShown, const std::string& toShown) {
  std::array<char, 1 << 16> buffer;
  for (;;) {
    const long long n = sys::readSome(from, buffer.data(), buffer.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) throw FileProblem(systemProblem("cannot read", fromShown, errno));
    if (n == 0) return;
    writeAll(to, buffer.data(), static_cast<std::size_t>(n), toShown);
  }
}

// A piece of a delivery: small enough that a stop is seen soon, large enough to cost nothing.
constexpr std::size_t kDeliveryPiece = std::size_t{8} << 20;

// The spool file to the descriptor, counting what arrived: sendfile where the kernel can, else through a
// buffer, each piece from the offset that arrived so far (a short write sends the rest again). A write that a
// signal interrupts returns what it wrote; `stop` is asked then and between pieces.
Delivery copySpool(int from, int to, const std::string& toShown, const std::function<bool()>& stop) {
  Delivery delivery;
  if (const std::optional<sys::FileStatus> status = sys::statusOf(from)) delivery.total = status->size;
  std::vector<char> buffer;  // only where sendfile cannot write to the target
  for (;;) {
    if (stop()) {
      delivery.outcome = Delivery::Outcome::kInterrupted;
      return delivery;
    }
    const std::uint64_t offset = delivery.sent;
    long long n = 0;
    if (buffer.empty()) {
      const std::optional<long long> sent = sys::sendFile(to, from, offset, kDeliveryPiece);
      if (!sent) {
        buffer.resize(std::size_t{1} << 16);
        continue;
      }
      n = *sent;
    } else {
      const long long got = sys::readAt(from, buffer.data(), buffer.size(), offset);
      if (got < 0 && errno != EINTR) throw FileProblem(systemProblem("cannot read", "the spool file", errno));
      n = got > 0 ? sys::writeSome(to, buffer.data(), static_cast<std::size_t>(got)) : got;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno == EPIPE) {
      delivery.outcome = Delivery::Outcome::kReaderClosed;
      return delivery;
    }
    if (n < 0) throw FileProblem(systemProblem("cannot write", toShown, errno));
    if (n == 0) return delivery;
    delivery.sent += static_cast<std::uint64_t>(n);
  }
}

std::filesystem::path spoolFolder() {
  std::error_code ec;
  const std::filesystem::path folder = std::filesystem::temp_directory_path(ec);
  return ec ? std::filesystem::path("/tmp") : folder;
}

constexpr std::string_view kSpoolPrefix = "varnhost-";
constexpr std::string_view kSpoolName = "stdout.wav";
constexpr std::string_view kInputSpoolName = "stdin.wav";  // where a copy of input needs a name

// The process number in a spool folder's name "varnhost-PID-XXXXXX", if it is one.
std::optional<long long> spoolOwner(std::string_view name) {
  if (!name.starts_with(kSpoolPrefix)) return std::nullopt;
  name.remove_prefix(kSpoolPrefix.size());
  const std::size_t dash = name.find('-');
  if (dash == std::string_view::npos || name.size() - dash - 1 != 6) return std::nullopt;
  long long pid = 0;
  const auto [end, error] = std::from_chars(name.data(), name.data() + dash, pid);
  if (error != std::errc{} || end != name.data() + dash || pid <= 0) return std::nullopt;
  return pid;
}

// Spool folders of ours whose process is gone (a SIGKILL gives no chance to clean up). A process of that
// number that still runs, whoever's, keeps its folder.
void removeStaleSpools(const std::filesystem::path& folder) {
  std::vector<std::string> stale;
  for (const std::string& name : sys::folderEntries(folder.string())) {
    const std::optional<long long> owner = spoolOwner(name);
    if (!owner || *owner == sys::processId() || sys::processRuns(*owner)) continue;
    const std::string path = (folder / name).string();
    if (sys::isOwnFolder(path)) stale.push_back(path);
  }
  for (const std::string& path : stale) sys::removeFolder(path);
}

// A folder of varnhost's own for a spool: the path names nothing in it until a file is made there, and no other
// user can reach it.
std::string makeSpoolFolder() {
  const std::filesystem::path folder = spoolFolder();
  removeStaleSpools(folder);
  const std::string prefix = (folder / (std::string(kSpoolPrefix) + std::to_string(sys::processId()) + "-")).string();
  std::string made = sys::makeUniqueFolder(prefix);
  if (made.empty()) throw FileProblem(systemProblem("cannot make a temporary folder in", folder.string(), errno));
  return made;
}

}  // namespace

bool namesSameFile(const std::string& a, const std::string& b) {
  // The name the plug-in's File makes of the text: nothing when it has no exact form.
  const auto identity = [](const std::string& name) -> std::optional<sys::FileStatus> {
    if (tovcore::File(utf16(name)).NativePath().empty()) return std::nullopt;
    return sys::statusOf(name);
  };
  const std::optional<sys::FileStatus> first = identity(a);
  const std::optional<sys::FileStatus> second = identity(b);
  return first && second && first->volume == second->volume && first->identity == second->identity;
}

InputPath::InputPath(const std::string& argument) : path_(argument), shown_(argument) {
  const bool standard = namesStandardStream(argument);
  if (!standard && !isStream(argument)) return;
  if (standard) shown_ = kStandardInput;
  std::string folder = spoolFolder().string();
  std::string spoolPath;
  if constexpr (sys::kUnnamedFiles) {
    spool_ = sys::openUnnamedFile(folder, spoolPath);
  } else {
    spoolFolder_ = folder = makeSpoolFolder();
    spoolPath = folder + "/" + std::string(kInputSpoolName);
    spool_ = sys::openForWriting(spoolPath, true);
  }
  if (spool_ < 0) throw FileProblem(systemProblem("cannot make a temporary file in", folder, errno));
  int from = sys::kStandardInput;
  if (!standard) {
    from = sys::openForReading(argument);
    if (from < 0) throw FileProblem(systemProblem("cannot read", shown_, errno));
  }
  try {
    copyStream(from, spool_, shown_, "a temporary file in " + folder);
  } catch (...) {
    if (!standard) sys::closeFile(from);
    throw;
  }
  if (!standard) sys::closeFile(from);
  path_ = spoolPath;
}

InputPath::~InputPath() {
  if (spool_ >= 0) sys::closeFile(spool_);
  if (!spoolFolder_.empty()) sys::removeFolder(spoolFolder_);
}

OutputPath::OutputPath(const std::string& argument) : target_(argument), path_(argument), shown_(argument) {
  const bool standard = namesStandardStream(argument);
  if (!standard && !isSpecial(argument)) return;
  if (standard) shown_ = kStandardOutput;
  // Named, because the plug-in writes by path; in a folder of its own, so that the path names nothing until
  // the plug-in makes the file (written in place) and no other user can reach it.
  spoolFolder_ = makeSpoolFolder();
  spool_ = path_ = spoolFolder_ + "/" + std::string(kSpoolName);
}

OutputPath::~OutputPath() {
  if (!spoolFolder_.empty()) sys::removeFolder(spoolFolder_);
}

std::string OutputPath::writtenShown() const {
  return spool_.empty() ? shown_ : "the temporary file " + spool_ + " (for " + shown_ + ", in $TMPDIR)";
}

bool OutputPath::readerGone() const {
  if (!namesStandardStream(target_)) return false;
  return sys::readerGone(sys::kStandardOutput);
}

Delivery OutputPath::deliver(const std::function<bool()>& stop) {
  if (spool_.empty()) return {};
  const int from = sys::openForReading(spool_);
  if (from < 0) throw FileProblem(systemProblem("cannot read", spool_, errno));
  const bool standard = namesStandardStream(target_);
  const int to = standard ? sys::kStandardOutput : sys::openForWriting(target_, false);
  if (to < 0) {
    const int error = errno;
    sys::closeFile(from);
    throw FileProblem(systemProblem("cannot write", shown_, error));
  }
  const auto closeBoth = [&] {
    sys::closeFile(from);
    if (!standard) sys::closeFile(to);
  };
  try {
    const Delivery delivery = copySpool(from, to, shown_, stop);
    closeBoth();
    return delivery;
  } catch (...) {
    closeBoth();
    throw;
  }
}

}  // namespace varnhost
