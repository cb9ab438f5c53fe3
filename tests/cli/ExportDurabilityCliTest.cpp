// A power cut right after an export reported success, simulated: the export runs on a loop-mounted file-system
// image, another program's fsync then forces the file system's journal (with the rename in it) to the image,
// the image is copied at once and the copy mounted. What the copy holds is what a disk would hold after the
// cut. XFS and ext4 with noauto_da_alloc both allocate a file's blocks late, so without a flush before the rename
// the copy shows the renamed file empty, the old and the new content both gone. Mounting needs root, which CI
// has (`make check` runs as root).
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "ExportFiles.h"
#include "TestFiles.h"

namespace varntest {
namespace {

namespace fs = std::filesystem;

// The leak checker of a sanitizer build cannot run under ptrace; strace's runs do without it.
const std::string kUntraced = "ASAN_OPTIONS=detect_leaks=0 ";

struct FileSystem {
  const char* name;
  std::string make;          // makes the file system on the image, given after it
  std::string mountOptions;  // for the image
  std::string copyOptions;   // for its copy, mounted beside it
};

void mustRun(const std::string& command) {
  const CommandResult run = runCommand(command);
  ASSERT_EQ(run.status, 0) << command << ": " << run.err;
}

// A file system on a sparse image in the test's folder, mounted there; its copy, taken at some moment, mounted
// beside it.
class LoopImage {
 public:
  LoopImage(const ScratchDir& scratch, const FileSystem& system)
      : system_(system), image_(scratch.path("image")), mounted_(scratch.path("mounted")), copy_(scratch.path("copy")),
        copyMounted_(scratch.path("copy-mounted")) {
    fs::create_directory(mounted_);
    fs::create_directory(copyMounted_);
    mustRun("truncate -s 320M " + q(image_) + " && " + system.make + " " + q(image_));
    mustRun("mount -o loop," + system.mountOptions + " " + q(image_) + " " + q(mounted_));
    isMounted_ = true;
  }
  ~LoopImage() {
    if (copyIsMounted_) runCommand("umount " + q(copyMounted_));
    if (isMounted_) runCommand("umount " + q(mounted_));
  }
  LoopImage(const LoopImage&) = delete;
  LoopImage& operator=(const LoopImage&) = delete;

  fs::path path(const std::string& name) const { return mounted_ / name; }
  // What a disk would hold if the power went now, once a program's fsync has forced the journal out.
  fs::path afterAPowerCut(const std::string& name) {
    mustRun("python3 -c " + shellQuote("import os; f = os.open('" + path("other").string() +
                                       "', os.O_CREAT | os.O_WRONLY); os.write(f, b'x'); os.fsync(f)"));
    mustRun("cp --sparse=always " + q(image_) + " " + q(copy_));
    mustRun("mount -o loop," + system_.copyOptions + " " + q(copy_) + " " + q(copyMounted_));
    copyIsMounted_ = true;
    return copyMounted_ / name;
  }

 private:
  FileSystem system_;
  fs::path image_, mounted_, copy_, copyMounted_;
  bool isMounted_ = false;
  bool copyIsMounted_ = false;
};

const FileSystem kFileSystems[] = {
    {"XFS", "mkfs.xfs -q", "rw", "nouuid"},
    {"ext4 with noauto_da_alloc", "mkfs.ext4 -q", "noauto_da_alloc", "noauto_da_alloc"},
};

struct Sources {
  fs::path oldFile;  // a short file that is replaced
  fs::path newFile;  // the export of a longer one
};

Sources makeSources(const ScratchDir& scratch) {
  writeFloats(scratch.path("short.f32"), std::vector<float>(2000, 0.25f));
  writeFloats(scratch.path("long.f32"), std::vector<float>(400000, -0.5f));
  const Sources s{scratch.path("old.wav"), scratch.path("new.wav")};
  EXPECT_EQ(
      varnhost("encode " + q(scratch.path("short.f32")) + " " + q(s.oldFile) + " --rate 8000 --channels 1").status, 0);
  EXPECT_EQ(
      varnhost("encode " + q(scratch.path("long.f32")) + " " + q(s.newFile) + " --rate 48000 --channels 2").status, 0);
  return s;
}

// On a fresh image of each file system: the export's input in.wav, and out.wav to replace unless the export
// makes a new file; synced, so that only what the export writes is left for the journal.
template <typename Body>
void onEachFileSystem(const Sources& sources, bool replaces, Body body) {
  for (const FileSystem& system : kFileSystems) {
    SCOPED_TRACE(system.name);
    const ScratchDir folder;
    LoopImage disk(folder, system);
    fs::copy_file(sources.newFile, disk.path("in.wav"));
    if (replaces) fs::copy_file(sources.oldFile, disk.path("out.wav"));
    mustRun("sync");
    body(folder, disk);
  }
}

TEST(ExportDurabilityCli, AReplacementThatReportedSuccessSurvivesAPowerCutWhole) {
  requireTool("mkfs.xfs");
  const ScratchDir scratch;
  const Sources sources = makeSources(scratch);
  onEachFileSystem(sources, true, [&](const ScratchDir&, LoopImage& disk) {
    const CommandResult run = varnhost("convert " + q(disk.path("in.wav")) + " " + q(disk.path("out.wav")));
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(readFile(disk.afterAPowerCut("out.wav")), readFile(sources.newFile));
  });
}

TEST(ExportDurabilityCli, ANewFileWrittenWithDurableSurvivesAPowerCutWhole) {
  requireTool("mkfs.xfs");
  const ScratchDir scratch;
  const Sources sources = makeSources(scratch);
  onEachFileSystem(sources, false, [&](const ScratchDir&, LoopImage& disk) {
    const CommandResult run = varnhost("convert --durable " + q(disk.path("in.wav")) + " " + q(disk.path("out.wav")));
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(readFile(disk.afterAPowerCut("out.wav")), readFile(sources.newFile));
  });
}

// The power goes while the replacement is held up at its rename: strace holds the call for a minute, the test
// waits until strace shows the call begun, takes the copy, and only then lets the export go. No timer decides
// which comes first, so a loaded machine cannot let the rename slip in before the copy.
TEST(ExportDurabilityCli, APowerCutBeforeTheRenameLeavesTheOldFileWhole) {
  requireTool("mkfs.xfs");
  requireTool("strace");
  const ScratchDir scratch;
  const Sources sources = makeSources(scratch);
  onEachFileSystem(sources, true, [&](const ScratchDir& folder, LoopImage& disk) {
    const std::string trace = q(folder.path("trace"));
    const std::string tracer = q(folder.path("tracer-pid"));
    mustRun(kUntraced + "strace -f -qq -o " + trace + " -e trace=renameat -e inject=renameat:delay_enter=60000000 " +
            varnhostCommand() + " convert " + q(disk.path("in.wav")) + " " + q(disk.path("out.wav")) +
            " >/dev/null 2>" + q(folder.path("export-errors")) + " & echo $! > " + tracer);
    // strace writes a held call's name and arguments as it begins; the line ends only when the call returns.
    mustRun("for i in $(seq 600); do grep -q 'renameat(' " + trace + " 2>/dev/null && exit 0; sleep 0.1; done; exit 1");
    EXPECT_EQ(readFile(disk.afterAPowerCut("out.wav")), readFile(sources.oldFile));
    // A killed strace lets its tracee go at once, which renames and ends before the image is unmounted (a process
    // that has ended but is not yet reaped counts as ended).
    mustRun("pid=$(grep -o '^[0-9]*' " + trace + " | head -n 1); kill -KILL $(cat " + tracer +
            "); while [ -e /proc/$pid ] && [ \"$(cut -d ' ' -f 3 /proc/$pid/stat 2>/dev/null)\" != Z ]; do sleep 0.1; "
            "done");
    EXPECT_EQ(readFile(disk.path("out.wav")), readFile(sources.newFile)) << "the held call was not the export's rename";
  });
}

}  // namespace
}  // namespace varntest
