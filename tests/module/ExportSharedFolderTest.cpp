// Replacing a file in a folder others may write to (group-writable and set-group-id, 2775): another user who
// watches the folder with inotify swaps the export's temporary file, or the file being replaced, for a link to
// a private file of the exporter. The export must then fail with nothing touched: no write through the link,
// no change of the private file's mode, no link put in the replaced file's place. The exporter is root and
// the other user is nobody, as the attack was found; that needs root, which CI has (`make check` runs as root).
#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <filesystem>
#include <grp.h>
#include <poll.h>
#include <string>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "ExportFixture.h"

namespace varntest {
namespace {

namespace fs = std::filesystem;

constexpr uid_t kNobody = 65534;
constexpr gid_t kNogroup = 65534;

const Bytes kOldContent =
    WavBuilder().chunk("fmt ", fmtPayload(1, 1, 8000, 1, 8)).chunk("data", filled(999, 0x80)).bytes();
const Bytes kPrivate = {'p', 'r', 'i', 'v', 'a', 't', 'e'};
const std::vector<std::vector<std::int16_t>> kBlock = {{0x0102, 0x0304}, {0x0506, 0x0708}};

// What the other user swaps for a link to the private file once the export's temporary file appears.
enum class Swapped { kTemporary, kReplacedFile };

// Another user in a process of its own: waits for the temporary file of `name` to appear in `folder`, then
// replaces `victim` (the temporary file itself, or the file the export replaces) by a link to `target`.
// Writes 'r' to `report` once it watches and 's' once it swapped.
class OtherUser {
 public:
  OtherUser(const fs::path& folder, const std::string& name, Swapped swapped, const fs::path& target) {
    int fds[2];
    if (::pipe(fds) != 0) throw std::runtime_error("pipe");
    // Everything the child needs is made before the fork: it allocates nothing.
    const std::string folderText = folder.string();
    const std::string prefix = "." + name + ".";
    const std::string targetText = target.string();
    const std::string nameText = name;
    pid_ = ::fork();
    if (pid_ == 0) {
      ::close(fds[0]);
      ::alarm(20);
      if (::setgroups(0, nullptr) != 0 || ::setgid(kNogroup) != 0 || ::setuid(kNobody) != 0) ::_exit(2);
      const int watch = ::inotify_init1(0);
      if (watch < 0 || ::inotify_add_watch(watch, folderText.c_str(), IN_CREATE) < 0) ::_exit(3);
      if (::write(fds[1], "r", 1) != 1) ::_exit(4);
      alignas(inotify_event) char events[4096];
      for (;;) {
        const ssize_t n = ::read(watch, events, sizeof events);
        if (n <= 0) ::_exit(5);
        for (char* at = events; at < events + n;) {
          const auto* event = reinterpret_cast<const inotify_event*>(at);
          at += sizeof(inotify_event) + event->len;
          if (event->len == 0 || std::string_view(event->name).rfind(prefix, 0) != 0) continue;
          const std::string victim = folderText + "/" + (swapped == Swapped::kTemporary ? event->name : nameText);
          ::unlink(victim.c_str());
          if (::symlink(targetText.c_str(), victim.c_str()) != 0) ::_exit(6);
          if (::write(fds[1], "s", 1) != 1) ::_exit(7);
          ::_exit(0);
        }
      }
    }
    ::close(fds[1]);
    report_ = fds[0];
  }
  ~OtherUser() {
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
    if (report_ >= 0) ::close(report_);
  }
  OtherUser(const OtherUser&) = delete;
  OtherUser& operator=(const OtherUser&) = delete;

  // The next report, or 0 when none came within five seconds.
  char nextReport() const {
    pollfd p{report_, POLLIN, 0};
    char c = 0;
    if (::poll(&p, 1, 5000) != 1 || ::read(report_, &c, 1) != 1) return 0;
    return c;
  }

 private:
  pid_t pid_ = -1;
  int report_ = -1;
};

struct Owned {
  uid_t user;
  gid_t group;
  mode_t mode;
  bool operator==(const Owned&) const = default;
};

Owned ownedOf(const fs::path& path) {
  struct stat st {};
  EXPECT_EQ(::lstat(path.c_str(), &st), 0) << path;
  return {st.st_uid, st.st_gid, st.st_mode};
}

using ExportSharedFolder = ExportTest;

TEST_F(ExportSharedFolder, AnotherUserWhoSwapsAFileForALinkFindsNothingToSwap) {
  ASSERT_EQ(::geteuid(), 0u) << "the attack needs root as the exporter and nobody as the other user";
  for (const Swapped swapped : {Swapped::kTemporary, Swapped::kReplacedFile}) {
    SCOPED_TRACE(swapped == Swapped::kTemporary ? "the temporary file swapped" : "the replaced file swapped");
    const ScratchDir scratchFolder;
    const fs::path shared = scratchFolder.path("shared");
    fs::create_directory(shared);
    ASSERT_EQ(::chown(shared.c_str(), 0, kNogroup), 0);
    ASSERT_EQ(::chmod(shared.c_str(), 02775), 0);
    // The user's own file, which root exports over.
    const fs::path mix = shared / "mix.wav";
    writeFile(mix, kOldContent);
    ASSERT_EQ(::chown(mix.c_str(), kNobody, kNogroup), 0);
    ASSERT_EQ(::chmod(mix.c_str(), 0664), 0);
    // Root's private file, outside the shared folder.
    const fs::path secret = scratchFolder.path("secret");
    writeFile(secret, kPrivate);
    ASSERT_EQ(::chmod(secret.c_str(), 0600), 0);
    const Owned secretBefore = ownedOf(secret);

    OtherUser other(shared, "mix.wav", swapped, secret);
    ASSERT_EQ(other.nextReport(), 'r') << "the other user could not watch the folder";
    sink.messages.clear();
    const std::uint64_t handle = started(mix);
    ASSERT_NE(handle, 0u);
    ASSERT_EQ(other.nextReport(), 's') << "the other user saw no temporary file to swap";
    EXPECT_EQ(write(handle, 0, kBlock), varnapi::kResultOk);
    EXPECT_EQ(finish(handle), varnapi::kResultFailed);
    EXPECT_NE(messages().find("changed by someone else during the export: nothing was replaced"), std::string::npos)
        << messages();

    // Nothing of root's reached the link's target, and the link took no file's place.
    EXPECT_EQ(readFile(secret), kPrivate);
    EXPECT_EQ(ownedOf(secret), secretBefore);
    if (swapped == Swapped::kTemporary) {
      EXPECT_FALSE(fs::is_symlink(mix));
      EXPECT_EQ(readFile(mix), kOldContent);
      EXPECT_EQ(ownedOf(mix), (Owned{kNobody, kNogroup, S_IFREG | 0664}));
    } else {
      EXPECT_TRUE(fs::is_symlink(mix)) << "the other user's link is the other user's";
    }
    // The temporary file went, or is the other user's link: no file of the export's is left.
    for (const auto& entry : fs::directory_iterator(shared)) {
      if (entry.path() != mix) {
        EXPECT_TRUE(fs::is_symlink(entry.symlink_status())) << entry.path();
      }
    }
  }
}

}  // namespace
}  // namespace varntest
