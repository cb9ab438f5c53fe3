// varnhost exports onto paths that others write to at the same time, and onto files the exporter must not or
// cannot replace. Several cases run varnhost as nobody (setpriv) beside files of root, or strace it: that needs
// root, which CI has (`make check` runs as root).
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "ExportFiles.h"
#include "TestFiles.h"

namespace varntest {
namespace {

namespace fs = std::filesystem;

// The leak checker of a sanitizer build cannot run under ptrace; strace's runs do without it.
const std::string kUntraced = "ASAN_OPTIONS=detect_leaks=0 ";

// varnhost as nobody, in no group but nogroup.
std::string asNobody() { return "setpriv --reuid=65534 --regid=65534 --clear-groups " + varnhostCommand(); }

// A short mono 16-bit file and a long stereo float one: a splice of the two shows in the header.
struct TwoSources {
  fs::path shortWav;
  fs::path longWav;
};

TwoSources makeSources(const ScratchDir& scratch) {
  writeFloats(scratch.path("short.f32"), std::vector<float>(2000, 0.25f));
  std::vector<float> wave(200000);
  for (std::size_t i = 0; i < wave.size(); ++i) wave[i] = std::sin(static_cast<float>(i) / 10);
  writeFloats(scratch.path("long.f32"), wave);
  TwoSources s{scratch.path("short.wav"), scratch.path("long.wav")};
  EXPECT_EQ(varnhost("encode " + q(scratch.path("short.f32")) + " " + q(s.shortWav) +
                     " --rate 8000 --channels 1 --sample-type s16")
                .status,
            0);
  EXPECT_EQ(
      varnhost("encode " + q(scratch.path("long.f32")) + " " + q(s.longWav) + " --rate 44100 --channels 2").status, 0);
  return s;
}

void makeOwned(const fs::path& path, uid_t user, gid_t group, mode_t mode) {
  ASSERT_EQ(::chown(path.c_str(), user, group), 0) << path;
  ASSERT_EQ(::chmod(path.c_str(), mode), 0) << path;
}

// Two `convert`s to one new path at once, 300 times, and then with each one's opens held up by 0.1 s under
// strace, which widens the gap between looking at the path and creating the file: each time the path holds one
// whole export, never one file written by both.
TEST(ExportSafetyCli, TwoExportsToOneNewPathLeaveOneWholeExport) {
  requireTool("strace");
  requireTool("cmp");
  const ScratchDir scratch;
  const TwoSources sources = makeSources(scratch);
  const fs::path out = scratch.path("out.wav");
  for (const fs::path& source : {sources.shortWav, sources.longWav}) {
    ASSERT_EQ(varnhost("convert " + q(source) + " " + q(scratch.path(source.stem().string() + "-alone.wav"))).status,
              0);
  }
  const std::string held = kUntraced + "strace -f -qq -o /dev/null -P " + q(out) + " -P " + q(scratch.dir()) +
                           " -e trace=openat -e inject=openat:delay_enter=100000 ";
  const std::string script =
      "cd " + q(scratch.dir()) + " && V=" + varnhostVariable() +
      " && spliced=0"
      " && check() { cmp -s out.wav short-alone.wav || cmp -s out.wav long-alone.wav || spliced=$((spliced+1)); }"
      " && for i in $(seq 300); do rm -f out.wav; $V convert short.wav out.wav >/dev/null 2>&1 &"
      " $V convert long.wav out.wav >/dev/null 2>&1 & wait; check; done"
      " && for i in $(seq 6); do rm -f out.wav; " +
      held + "$V convert short.wav \"$PWD/out.wav\" >/dev/null 2>&1 & " + held +
      "$V convert long.wav \"$PWD/out.wav\" >/dev/null 2>&1 & wait; check; done"
      " && echo $spliced";
  const CommandResult run = runCommand("sh -c " + shellQuote(script));
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "0\n") << "runs that left a splice of both exports";
}

TEST(ExportSafetyCli, AReadOnlyFileIsNotReplacedButByRoot) {
  ASSERT_EQ(::geteuid(), 0u) << "runs varnhost as nobody and as root";
  requireTool("setpriv");
  const ScratchDir scratch;
  const TwoSources sources = makeSources(scratch);
  const fs::path folder = scratch.path("nobodys");
  fs::create_directory(folder);
  makeOwned(folder, 65534, 65534, 0755);
  const fs::path input = folder / "in.wav";
  fs::copy_file(sources.shortWav, input);
  const fs::path target = folder / "kept.wav";
  fs::copy_file(sources.longWav, target);
  makeOwned(target, 65534, 65534, 0444);
  const std::vector<std::uint8_t> before = readFile(target);

  const CommandResult refused = runCommand(asNobody() + " convert " + q(input) + " " + q(target));
  EXPECT_NE(refused.status, 0);
  EXPECT_NE(refused.err.find("The file is read-only: it was left as it is."), std::string::npos) << refused.err;
  EXPECT_EQ(readFile(target), before);
  EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator{}), 2);

  // Root may, as with cp; the file keeps its owner and mode.
  const CommandResult replaced = varnhost("convert " + q(input) + " " + q(target));
  EXPECT_EQ(replaced.status, 0) << replaced.err;
  EXPECT_EQ(readFile(target), readFile(input));
  struct stat st {};
  ASSERT_EQ(::stat(target.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0444u);
  EXPECT_EQ(st.st_uid, 65534u);
}

// In a sticky folder (/tmp) only a file's owner, the folder's owner or root may replace it: said at the start,
// not after the whole export.
TEST(ExportSafetyCli, AnotherUsersFileInAStickyFolderIsRefusedAtTheStart) {
  ASSERT_EQ(::geteuid(), 0u) << "runs varnhost as nobody beside root's file";
  requireTool("setpriv");
  const ScratchDir scratch;
  const TwoSources sources = makeSources(scratch);
  const fs::path folder = scratch.path("sticky");
  fs::create_directory(folder);
  makeOwned(folder, 0, 0, 01777);
  const fs::path target = folder / "roots.wav";
  fs::copy_file(sources.longWav, target);
  makeOwned(target, 0, 0, 0666);
  makeOwned(sources.shortWav, 0, 0, 0644);
  const std::vector<std::uint8_t> before = readFile(target);
  const CommandResult run = runCommand(asNobody() + " convert " + q(sources.shortWav) + " " + q(target));
  EXPECT_NE(run.status, 0);
  EXPECT_NE(run.err.find("Error 16 creating file"), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("its folder lets only a file's owner replace it"), std::string::npos) << run.err;
  EXPECT_EQ(readFile(target), before);
  EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator{}), 1);
}

// A user may not give a file to a group they are not in: the export succeeds and says what it could not keep.
TEST(ExportSafetyCli, WhatCouldNotBeCarriedOverIsNamedOnStandardError) {
  ASSERT_EQ(::geteuid(), 0u) << "runs varnhost as nobody on a file of nobody's in root's group";
  requireTool("setpriv");
  const ScratchDir scratch;
  const TwoSources sources = makeSources(scratch);
  const fs::path folder = scratch.path("nobodys");
  fs::create_directory(folder);
  makeOwned(folder, 65534, 65534, 0755);
  const fs::path target = folder / "grouped.wav";
  fs::copy_file(sources.longWav, target);
  makeOwned(target, 65534, 0, 0640);
  makeOwned(sources.shortWav, 0, 0, 0644);
  const CommandResult run = runCommand(asNobody() + " convert " + q(sources.shortWav) + " " + q(target));
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.err.find("The replaced file's group could not be given to the new file: Operation not permitted."),
            std::string::npos)
      << run.err;
  EXPECT_EQ(readFile(target), readFile(sources.shortWav));
  struct stat st {};
  ASSERT_EQ(::stat(target.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
}

// The order of the calls that make a save durable, as strace records them: a replacement flushes the new file
// before the rename and the folder after it; a new file is flushed (file, then folder) only with --durable.
TEST(ExportSafetyCli, AReplacementIsFlushedBeforeItsRenameAndANewFileWhenAsked) {
  requireTool("strace");
  const ScratchDir scratch;
  const TwoSources sources = makeSources(scratch);
  const fs::path log = scratch.path("calls");
  const auto calls = [&](const std::string& arguments) {
    const CommandResult run =
        runCommand(kUntraced + "strace -f -qq -o " + q(log) + " -e trace=fsync,fdatasync,rename,renameat,renameat2 " +
                   varnhostCommand() + " " + arguments);
    EXPECT_EQ(run.status, 0) << arguments << ": " << run.err;
    // The call names only, one a line.
    return runCommand("sed -E 's/^[0-9]+ +([a-z0-9]+)\\(.*/\\1/' " + q(log)).out;
  };
  const fs::path existing = scratch.path("existing.wav");
  fs::copy_file(sources.longWav, existing);
  EXPECT_EQ(calls("convert " + q(sources.shortWav) + " " + q(existing)), "fsync\nrenameat\nfsync\n");
  EXPECT_EQ(calls("convert " + q(sources.shortWav) + " " + q(scratch.path("new.wav"))), "");
  EXPECT_EQ(calls("convert --durable " + q(sources.shortWav) + " " + q(scratch.path("durable.wav"))), "fsync\nfsync\n");
}

}  // namespace
}  // namespace varntest
