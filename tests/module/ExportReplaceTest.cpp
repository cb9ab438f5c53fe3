// Exports onto paths that already name something: a file is replaced only by a complete export and keeps its
// permission bits, a link stays a link, and anything that is not a regular file is refused untouched. Several
// cases make device nodes and mount a small tmpfs in the test's own folder: that needs root, which CI has
// (`make check` runs as root); without it those cases fail loudly.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <vector>

#include "ExportFixture.h"
#include "SmallTmpfs.h"
#include "host/VarnValues.h"

namespace varntest {
namespace {

namespace fs = std::filesystem;

using ExportReplace = ExportTest;

std::set<std::string> namesIn(const fs::path& folder) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename().string());
  return names;
}

struct NodeId {
  dev_t device;
  ino_t inode;
  mode_t mode;
  bool operator==(const NodeId&) const = default;
};

// What the path itself is (a link is not followed).
NodeId nodeOf(const fs::path& path) {
  struct stat st {};
  EXPECT_EQ(::lstat(path.c_str(), &st), 0) << path;
  return {st.st_dev, st.st_ino, st.st_mode};
}

fs::perms permsOf(const fs::path& path) { return fs::status(path).permissions() & fs::perms::mask; }

const Bytes kOldContent =
    WavBuilder().chunk("fmt ", fmtPayload(1, 1, 8000, 1, 8)).chunk("data", filled(999, 0x80)).bytes();

// Two frames of stereo 16-bit.
const std::vector<std::vector<std::int16_t>> kBlock = {{0x0102, 0x0304}, {0x0506, 0x0708}};
Bytes expectedExport() {
  return WavBuilder()
      .chunk("fmt ", fmtPayloadWithExtra(1, 2, 44100, 4, 16, {}))
      .chunk("data", {0x02, 0x01, 0x06, 0x05, 0x04, 0x03, 0x08, 0x07})
      .bytes();
}

TEST_F(ExportReplace, AnExistingFileStaysAsItWasUntilTheExportIsComplete) {
  const auto path = scratch.path("song.wav");
  writeFile(path, kOldContent);
  fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  const NodeId before = nodeOf(path);

  const std::uint64_t handle = started(path);
  ASSERT_NE(handle, 0u);
  // The export goes to a file of its own beside the old one, named after it.
  const std::set<std::string> during = namesIn(scratch.dir());
  ASSERT_EQ(during.size(), 2u);
  const std::string temporary = *during.begin() == "song.wav" ? *during.rbegin() : *during.begin();
  EXPECT_TRUE(temporary.starts_with(".song.wav.") && temporary.ends_with(".tmp")) << temporary;
  ASSERT_EQ(write(handle, 0, kBlock), varnapi::kResultOk);
  EXPECT_EQ(readFile(path), kOldContent);
  EXPECT_EQ(nodeOf(path), before);

  ASSERT_EQ(finish(handle), varnapi::kResultOk) << messages();
  EXPECT_EQ(readFile(path), expectedExport());
  EXPECT_EQ(permsOf(path), fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  EXPECT_EQ(namesIn(scratch.dir()), (std::set<std::string>{"song.wav"}));
}

// Root may replace a read-only file, as cp may; for anyone else it is refused (tests/cli/ExportSafetyCliTest.cpp).
TEST_F(ExportReplace, ReadOnlyAndExecutableBitsCarryOver) {
  ASSERT_EQ(::geteuid(), 0u) << "only root replaces a read-only file";
  for (const fs::perms perms : {fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read,
                                fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec}) {
    const auto path = scratch.path("bits.wav");
    writeFile(path, kOldContent);
    fs::permissions(path, perms);
    ASSERT_EQ(finish(started(path)), varnapi::kResultOk) << messages();
    EXPECT_EQ(permsOf(path), perms);
    EXPECT_EQ(readFile(path),
              WavBuilder().chunk("fmt ", fmtPayloadWithExtra(1, 2, 44100, 4, 16, {})).chunk("data", {}).bytes());
    fs::remove(path);
  }
}

TEST_F(ExportReplace, ANameAsLongAsTheFileSystemAllowsIsReplacedToo) {
  const auto path = scratch.path(std::string(255 - 4, 'n') + ".wav");
  writeFile(path, kOldContent);
  ASSERT_EQ(finish(started(path)), varnapi::kResultOk) << messages();
  EXPECT_EQ(readFile(path),
            WavBuilder().chunk("fmt ", fmtPayloadWithExtra(1, 2, 44100, 4, 16, {})).chunk("data", {}).bytes());
  EXPECT_EQ(namesIn(scratch.dir()).size(), 1u);
}

struct AbandonCase {
  const char* what;
  std::function<void(const fs::path&)> run;
};

TEST_F(ExportReplace, AnExportThatDoesNotFinishLeavesTheOldFileAndNoTemporaryFile) {
  // clang-format off
  const std::vector<AbandonCase> cases = {
      {"closed through selector 12 instead of finished",
       [this](const fs::path& path) {
         const std::uint64_t handle = started(path);
         ASSERT_EQ(write(handle, 0, kBlock), varnapi::kResultOk);
         EXPECT_EQ(call(varnapi::kSelectorCloseHandle, handle, nullptr), varnapi::kResultOk);
       }},
      {"closed before any block",
       [this](const fs::path& path) { EXPECT_EQ(call(varnapi::kSelectorCloseHandle, started(path), nullptr), varnapi::kResultOk); }},
      {"at-start metadata that cannot be written",
       [this](const fs::path& path) {
         varnhost::HostMetadataBlock broken{varnapi::kXmpBlockType, textBytes("abcd"), 0.1};
         broken.reportedSize = 100;  // the host cannot serve what it announces
         format.blocks = {broken};
         EXPECT_EQ(start(path).result, varnapi::kResultFailed);
         format.blocks.clear();
       }},
      {"trailing metadata that cannot be written",
       [this](const fs::path& path) {
         varnhost::HostMetadataBlock broken{varnapi::kXmpBlockType, textBytes("abcd"), 0.9};
         broken.reportedSize = 100;  // the host cannot serve what it announces
         format.blocks = {broken};
         const std::uint64_t handle = started(path);
         ASSERT_EQ(write(handle, 0, kBlock), varnapi::kResultOk);
         EXPECT_EQ(finish(handle), varnapi::kResultFailed);
         format.blocks.clear();
       }},
  };
  // clang-format on
  for (const AbandonCase& c : cases) {
    SCOPED_TRACE(c.what);
    const auto path = scratch.path("keep.wav");
    writeFile(path, kOldContent);
    const NodeId before = nodeOf(path);
    c.run(path);
    EXPECT_EQ(readFile(path), kOldContent);
    EXPECT_EQ(nodeOf(path), before);
    EXPECT_EQ(namesIn(scratch.dir()), (std::set<std::string>{"keep.wav"}));
  }
}

struct FullCase {
  const char* what;
  // Runs the export on a file system with 16 KiB left; returns what finishing answered (or 1 if it never did).
  std::function<std::int32_t(const fs::path&)> run;
};

TEST_F(ExportReplace, ADiskThatFillsLeavesTheOldFileAndKeepsAPartialNewOne) {
  // 64 KiB a channel: the block passes the stream's buffer and fails on the spot.
  const std::vector<std::int16_t> large(32768, 0x1234);
  // Small enough to wait in the stream's buffer until finishing hands it on.
  const std::vector<std::int16_t> buffered(6000, 0x1234);
  // clang-format off
  const std::vector<FullCase> cases = {
      {"a block that does not fit, then the handle closed",
       [&, this](const fs::path& path) {
         const std::uint64_t handle = started(path);
         EXPECT_EQ(write(handle, 0, std::vector<std::vector<std::int16_t>>{large, large}), varnapi::kResultFailed);
         EXPECT_EQ(call(varnapi::kSelectorCloseHandle, handle, nullptr), varnapi::kResultOk);
         return 1;
       }},
      {"a block that does not fit, then finished all the same",
       [&, this](const fs::path& path) {
         const std::uint64_t handle = started(path);
         EXPECT_EQ(write(handle, 0, std::vector<std::vector<std::int16_t>>{large, large}), varnapi::kResultFailed);
         return finish(handle);
       }},
      {"the last buffered bytes do not fit",
       [&, this](const fs::path& path) {
         const std::uint64_t handle = started(path);
         EXPECT_EQ(write(handle, 0, std::vector<std::vector<std::int16_t>>{buffered, buffered}), varnapi::kResultOk);
         return finish(handle);
       }},
  };
  // clang-format on
  for (const FullCase& c : cases) {
    SCOPED_TRACE(c.what);
    SmallTmpfs disk(scratch.path("disk"), 256 * 1024);
    ASSERT_TRUE(disk.mounted());
    const auto existing = disk.path("existing.wav");
    writeFile(existing, kOldContent);
    disk.leaveFree(16 * 1024);
    const std::int32_t replaced = c.run(existing);
    EXPECT_NE(replaced, 0);
    EXPECT_EQ(readFile(existing), kOldContent);
    EXPECT_EQ(namesIn(scratch.path("disk")), (std::set<std::string>{"existing.wav", "filler"}));

    // Where there was no file, what was written stays: the header and what reached the disk.
    const auto fresh = disk.path("fresh.wav");
    fs::remove(existing);
    disk.freeFiller();
    disk.leaveFree(16 * 1024);
    c.run(fresh);
    ASSERT_TRUE(fs::exists(fresh));
    EXPECT_EQ(idAt(readBytesAt(fresh, 0, 12), 8), "WAVE");
    sink.messages.clear();
  }
}

struct RefusedCase {
  const char* what;
  std::function<void(const fs::path&)> make;
};

TEST_F(ExportReplace, APathThatIsNoRegularFileIsRefusedAndLeftAsItIs) {
  // clang-format off
  const std::vector<RefusedCase> cases = {
      {"a FIFO", [](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0644), 0); }},
      {"a character device like /dev/full (root)",
       [](const fs::path& p) { ASSERT_EQ(::mknod(p.c_str(), S_IFCHR | 0666, makedev(1, 7)), 0) << "needs root"; }},
      {"a character device like /dev/null (root)",
       [](const fs::path& p) { ASSERT_EQ(::mknod(p.c_str(), S_IFCHR | 0666, makedev(1, 3)), 0) << "needs root"; }},
      {"a folder", [](const fs::path& p) { fs::create_directory(p); }},
      {"a link to a FIFO",
       [](const fs::path& p) {
         ASSERT_EQ(::mkfifo((p.parent_path() / "fifo").c_str(), 0644), 0);
         fs::create_symlink("fifo", p);
       }},
      {"a link that leads to itself", [](const fs::path& p) { fs::create_symlink(p.filename(), p); }},
  };
  // clang-format on
  for (const RefusedCase& c : cases) {
    SCOPED_TRACE(c.what);
    const ScratchDir folder;
    const fs::path path = folder.path("node");
    c.make(path);
    const NodeId before = nodeOf(path);
    const std::set<std::string> names = namesIn(folder.dir());
    sink.messages.clear();
    const Started s = start(path);
    EXPECT_EQ(s.result, varnapi::kResultFailed);
    EXPECT_EQ(s.handle, 0u);
    EXPECT_EQ(messages(),
              "Error 16 creating file " + path.string() + ".  The destination may be full or no longer available.\n");
    EXPECT_EQ(nodeOf(path), before);
    EXPECT_EQ(namesIn(folder.dir()), names);
  }
}

TEST_F(ExportReplace, ALinkStaysALinkAndTheFileItLeadsToIsReplaced) {
  fs::create_directory(scratch.path("real"));
  const auto target = scratch.path("real") / "target.wav";
  writeFile(target, kOldContent);
  fs::permissions(target, fs::perms::owner_read | fs::perms::owner_write);
  fs::create_symlink("real/target.wav", scratch.path("first"));
  fs::create_symlink("first", scratch.path("second"));  // a chain: second → first → real/target.wav

  for (const char* name : {"first", "second"}) {
    SCOPED_TRACE(name);
    const auto path = scratch.path(name);
    const std::uint64_t handle = started(path);
    ASSERT_EQ(write(handle, 0, kBlock), varnapi::kResultOk);
    ASSERT_EQ(finish(handle), varnapi::kResultOk) << messages();
    EXPECT_EQ(fs::read_symlink(scratch.path("first")), "real/target.wav");
    EXPECT_EQ(fs::read_symlink(scratch.path("second")), "first");
    EXPECT_EQ(readFile(target), expectedExport());
    EXPECT_EQ(permsOf(target), fs::perms::owner_read | fs::perms::owner_write);
    // The temporary file lived beside the target, and went.
    EXPECT_EQ(namesIn(scratch.path("real")), (std::set<std::string>{"target.wav"}));
    writeFile(target, kOldContent);
  }

  // A link to nothing yet: the export makes the file it leads to.
  fs::create_symlink("real/new.wav", scratch.path("dangling"));
  ASSERT_EQ(finish(started(scratch.path("dangling"))), varnapi::kResultOk) << messages();
  EXPECT_TRUE(fs::is_symlink(scratch.path("dangling")));
  EXPECT_TRUE(fs::is_regular_file(scratch.path("real") / "new.wav"));
}

// Two exports to one new path: the first makes it exclusively and writes in place, the second finds it there and
// replaces it; the path ends up holding one whole export, never a splice of both.
TEST_F(ExportReplace, TwoExportsToOneNewPathNeverWriteIntoOneFile) {
  const auto path = scratch.path("new.wav");
  const std::uint64_t first = started(path);
  const std::uint64_t second = started(path);
  ASSERT_NE(first, 0u);
  ASSERT_NE(second, 0u);
  EXPECT_EQ(namesIn(scratch.dir()).size(), 2u) << "the second export writes a file of its own";
  const std::vector<std::vector<std::int16_t>> longer = {{1, 2, 3, 4, 5, 6}, {7, 8, 9, 10, 11, 12}};
  ASSERT_EQ(write(first, 0, longer), varnapi::kResultOk);
  ASSERT_EQ(write(second, 0, kBlock), varnapi::kResultOk);
  ASSERT_EQ(finish(first), varnapi::kResultOk) << messages();
  ASSERT_EQ(finish(second), varnapi::kResultOk) << messages();
  EXPECT_EQ(readFile(path), expectedExport());
  EXPECT_EQ(namesIn(scratch.dir()), (std::set<std::string>{"new.wav"}));
}

TEST_F(ExportReplace, AFileWithOtherHardLinksIsRefusedUntouched) {
  const auto path = scratch.path("linked.wav");
  writeFile(path, kOldContent);
  fs::create_hard_link(path, scratch.path("other-name.wav"));
  const NodeId before = nodeOf(path);
  const Started s = start(path);
  EXPECT_EQ(s.result, varnapi::kResultFailed);
  EXPECT_EQ(messages(), "Error 16 creating file " + path.string() +
                            ".  The destination may be full or no longer available.\n"
                            "The file has other hard links, which would keep the old content: it was left as it is. "
                            "Remove its other links or export to another name.\n");
  EXPECT_EQ(nodeOf(path), before);
  EXPECT_EQ(readFile(scratch.path("other-name.wav")), kOldContent);
  EXPECT_EQ(namesIn(scratch.dir()), (std::set<std::string>{"linked.wav", "other-name.wav"}));
}

// The process number in a temporary file's name tells what a killed export left from what one still writes.
TEST_F(ExportReplace, TheNextExportRemovesTemporaryFilesOfProcessesThatAreGone) {
  const pid_t child = ::fork();
  if (child == 0) ::_exit(0);
  ASSERT_GT(child, 0);
  ASSERT_EQ(::waitpid(child, nullptr, 0), child);  // a process that is gone
  const std::string gone = std::to_string(child);
  const std::string alive = std::to_string(::getppid());
  const std::set<std::string> stay = {".song.wav." + alive + ".0123abcd.tmp",  // its process still runs
                                      ".other.wav." + gone + ".0123abcd.tmp",  // another file's
                                      ".song.wav." + gone + ".0123abcd.tmp.keep", ".song.wav.0123abcd.tmp"};
  const std::set<std::string> go = {".song.wav." + gone + ".0123abcd.tmp", ".song.wav." + gone + ".ffffffff.tmp"};
  const auto path = scratch.path("song.wav");
  // The file the killed export was to replace may be there still, or gone since.
  for (const bool replaced : {true, false}) {
    SCOPED_TRACE(replaced ? "onto the old file" : "the old file gone");
    if (replaced) writeFile(path, kOldContent);
    for (const std::set<std::string>* names : {&stay, &go}) {
      for (const std::string& name : *names) writeFile(scratch.path(name), kOldContent);
    }
    ASSERT_EQ(finish(started(path)), varnapi::kResultOk) << messages();
    std::set<std::string> expected = stay;
    expected.insert("song.wav");
    EXPECT_EQ(namesIn(scratch.dir()), expected);
    fs::remove(path);
  }
}

// A folder whose own path is near PATH_MAX: the temporary file's name is longer than the file's, so it is made
// relative to the folder, as the file itself is.
TEST_F(ExportReplace, APathNearThePathLimitIsWrittenAndReplaced) {
  fs::path folder = scratch.dir();
  constexpr std::size_t kFolderLength = PATH_MAX - 25;
  while (folder.native().size() + 1 + 200 < kFolderLength) folder /= std::string(200, 'd');
  folder /= std::string(kFolderLength - folder.native().size() - 1, 'e');
  fs::create_directories(folder);
  const fs::path path = folder / "near-the-limit.wav";
  ASSERT_LE(path.native().size(), static_cast<std::size_t>(PATH_MAX - 1));
  // Even the shortest decoration (".", ".00000000.tmp") would not fit.
  ASSERT_GT(path.native().size() + 14, static_cast<std::size_t>(PATH_MAX)) << "the temporary's path would fit";
  for (const char* what : {"a new file", "a replacement"}) {
    SCOPED_TRACE(what);
    const std::uint64_t handle = started(path);
    ASSERT_EQ(write(handle, 0, kBlock), varnapi::kResultOk);
    ASSERT_EQ(finish(handle), varnapi::kResultOk) << messages();
    EXPECT_EQ(readFile(path), expectedExport());
    EXPECT_EQ(namesIn(folder), (std::set<std::string>{"near-the-limit.wav"}));
  }
}

// A file that is a mount point (another file bind-mounted over it) cannot be renamed over: refused at the start.
// One marked append-only (chattr +a) cannot be either: the export says why when its rename fails. Mounting and
// marking need root, which CI has.
TEST_F(ExportReplace, ARenameThatCannotWorkSaysWhy) {
  requireTool("chattr");
  const auto path = scratch.path("kept.wav");
  const auto other = scratch.path("other");
  writeFile(path, kOldContent);
  writeFile(other, kOldContent);
  ASSERT_EQ(::mount(other.c_str(), path.c_str(), nullptr, MS_BIND, nullptr), 0) << "needs root";
  const Started s = start(path);
  ::umount2(path.c_str(), MNT_DETACH);
  EXPECT_EQ(s.result, varnapi::kResultFailed);
  EXPECT_EQ(messages(), "Error 16 creating file " + path.string() +
                            ".  The destination may be full or no longer available.\n"
                            "The file is a mount point, which cannot be replaced: it was left as it is.\n");
  EXPECT_EQ(namesIn(scratch.dir()), (std::set<std::string>{"kept.wav", "other"}));

  sink.messages.clear();
  ASSERT_EQ(runCommand("chattr +a " + shellQuote(path.string())).status, 0) << "needs root";
  const std::uint64_t handle = started(path);
  ASSERT_EQ(write(handle, 0, kBlock), varnapi::kResultOk);
  EXPECT_EQ(finish(handle), varnapi::kResultFailed);
  runCommand("chattr -a " + shellQuote(path.string()));
  EXPECT_EQ(messages(),
            "Error 17 on finishing the file.\n"
            "The new file could not take the old file's place: Operation not permitted.\n");
  EXPECT_EQ(readFile(path), kOldContent);
  EXPECT_EQ(namesIn(scratch.dir()), (std::set<std::string>{"kept.wav", "other"}));
}

// Root replacing another user's file gives the new file that user's owner, group, mode, access list and
// extended attributes, so that whoever could read it still can. Changing the owner needs root, which CI has.
TEST_F(ExportReplace, OwnerGroupModeAccessListAndAttributesCarryOver) {
  ASSERT_EQ(::geteuid(), 0u) << "giving a file to another user needs root";
  requireTool("setfacl");
  const auto path = scratch.path("theirs.wav");
  writeFile(path, kOldContent);
  ASSERT_EQ(::chown(path.c_str(), 65534, 65534), 0);
  ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
  const std::string comment = "mixed on Tuesday";
  ASSERT_EQ(::setxattr(path.c_str(), "user.comment", comment.data(), comment.size(), 0), 0);
  ASSERT_EQ(runCommand("setfacl -m u:daemon:r " + shellQuote(path.string())).status, 0);
  const std::string aclBefore = runCommand("getfacl -cp " + shellQuote(path.string())).out;

  const std::uint64_t handle = started(path);
  ASSERT_EQ(write(handle, 0, kBlock), varnapi::kResultOk);
  ASSERT_EQ(finish(handle), varnapi::kResultOk) << messages();
  EXPECT_EQ(messages(), "");
  EXPECT_EQ(readFile(path), expectedExport());
  struct stat st {};
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_uid, 65534u);
  EXPECT_EQ(st.st_gid, 65534u);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  char value[64] = {};
  EXPECT_EQ(::getxattr(path.c_str(), "user.comment", value, sizeof value), static_cast<ssize_t>(comment.size()));
  EXPECT_EQ(std::string(value), comment);
  EXPECT_EQ(runCommand("getfacl -cp " + shellQuote(path.string())).out, aclBefore);
  EXPECT_NE(aclBefore.find("user:daemon:r--"), std::string::npos) << aclBefore;
}

}  // namespace
}  // namespace varntest
