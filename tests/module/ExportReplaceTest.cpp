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
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>
#include <vector>

#include "ExportFixture.h"
#include "SmallTmpfs.h"

namespace varntest {
namespace {

namespace fs = std::filesystem;

constexpr char kXmpType[] = "0D2AE778-D75A-41EA-8B43-55E42F73BA5B";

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
  ASSERT_EQ(write(handle, 0, kBlock), 0);
  EXPECT_EQ(readFile(path), kOldContent);
  EXPECT_EQ(nodeOf(path), before);

  ASSERT_EQ(finish(handle), 0) << messages();
  EXPECT_EQ(readFile(path), expectedExport());
  EXPECT_EQ(permsOf(path), fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  EXPECT_EQ(namesIn(scratch.dir()), (std::set<std::string>{"song.wav"}));
}

TEST_F(ExportReplace, ReadOnlyAndExecutableBitsCarryOver) {
  for (const fs::perms perms : {fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read,
                                fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec}) {
    const auto path = scratch.path("bits.wav");
    writeFile(path, kOldContent);
    fs::permissions(path, perms);
    ASSERT_EQ(finish(started(path)), 0) << messages();
    EXPECT_EQ(permsOf(path), perms);
    EXPECT_EQ(readFile(path),
              WavBuilder().chunk("fmt ", fmtPayloadWithExtra(1, 2, 44100, 4, 16, {})).chunk("data", {}).bytes());
    fs::remove(path);
  }
}

TEST_F(ExportReplace, ANameAsLongAsTheFileSystemAllowsIsReplacedToo) {
  const auto path = scratch.path(std::string(255 - 4, 'n') + ".wav");
  writeFile(path, kOldContent);
  ASSERT_EQ(finish(started(path)), 0) << messages();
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
         ASSERT_EQ(write(handle, 0, kBlock), 0);
         EXPECT_EQ(call(12, handle, nullptr), 0);
       }},
      {"closed before any block",
       [this](const fs::path& path) { EXPECT_EQ(call(12, started(path), nullptr), 0); }},
      {"at-start metadata that cannot be written",
       [this](const fs::path& path) {
         varnhost::HostMetadataBlock broken{kXmpType, textBytes("abcd"), 0.1};
         broken.reportedSize = 100;  // the host cannot serve what it announces
         format.blocks = {broken};
         EXPECT_EQ(start(path).result, -1);
         format.blocks.clear();
       }},
      {"trailing metadata that cannot be written",
       [this](const fs::path& path) {
         varnhost::HostMetadataBlock broken{kXmpType, textBytes("abcd"), 0.9};
         broken.reportedSize = 100;  // the host cannot serve what it announces
         format.blocks = {broken};
         const std::uint64_t handle = started(path);
         ASSERT_EQ(write(handle, 0, kBlock), 0);
         EXPECT_EQ(finish(handle), -1);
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
         EXPECT_EQ(write(handle, 0, std::vector<std::vector<std::int16_t>>{large, large}), -1);
         EXPECT_EQ(call(12, handle, nullptr), 0);
         return 1;
       }},
      {"a block that does not fit, then finished all the same",
       [&, this](const fs::path& path) {
         const std::uint64_t handle = started(path);
         EXPECT_EQ(write(handle, 0, std::vector<std::vector<std::int16_t>>{large, large}), -1);
         return finish(handle);
       }},
      {"the last buffered bytes do not fit",
       [&, this](const fs::path& path) {
         const std::uint64_t handle = started(path);
         EXPECT_EQ(write(handle, 0, std::vector<std::vector<std::int16_t>>{buffered, buffered}), 0);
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
    EXPECT_EQ(s.result, -1);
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
    ASSERT_EQ(write(handle, 0, kBlock), 0);
    ASSERT_EQ(finish(handle), 0) << messages();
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
  ASSERT_EQ(finish(started(scratch.path("dangling"))), 0) << messages();
  EXPECT_TRUE(fs::is_symlink(scratch.path("dangling")));
  EXPECT_TRUE(fs::is_regular_file(scratch.path("real") / "new.wav"));
}

}  // namespace
}  // namespace varntest
