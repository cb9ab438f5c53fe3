// An export cut short, for real: `varnhost encode` reading a FIFO that the test feeds and then leaves open,
// so that varnhost waits for more while its file holds what reached the disk; then a signal. SIGKILL leaves
// the file as it was being written; SIGINT and SIGTERM make varnhost close it unfinished. Either way the
// plug-in opens it with the frames that reached the disk. A conversion is also killed while it copies a large
// chunk after the samples.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "ExportFiles.h"
#include "TestFiles.h"
#include "TmuxPane.h"
#include "WavBuilder.h"

extern char** environ;

namespace varntest {
namespace {

constexpr std::size_t kChannels = 2;
// 24 MiB of input: more than varnhost reads ahead of a stream (16 MiB) and the writer keeps in memory, so the
// file holds most of it while varnhost waits for the rest of a block.
constexpr std::size_t kFrames = (std::size_t{24} << 20) / (kChannels * sizeof(float));

std::vector<float> ramp() {
  std::vector<float> samples(kFrames * kChannels);
  for (std::size_t i = 0; i < samples.size(); ++i) samples[i] = static_cast<float>(i % 65536) / 65536.0f;
  return samples;
}

// Sends the signal and returns how the process ended: its exit code, or -signal when the signal ended it.
int stopProcess(pid_t& pid, int signal) {
  ::kill(pid, signal);
  int status = 0;
  ::waitpid(pid, &status, 0);
  pid = -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : WIFSIGNALED(status) ? -WTERMSIG(status) : -1000;
}

// `varnhost encode FIFO OUT` started in the background, fed through the FIFO, which stays open.
class RunningEncode {
 public:
  RunningEncode(const ScratchDir& scratch, const std::vector<float>& samples) : out_(scratch.path("out.wav")) {
    const auto fifo = scratch.path("in.f32");
    EXPECT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // exec: the shell becomes varnhost, so that the signal reaches varnhost itself.
    const std::string command = "exec " + varnhostCommand() + " encode " + q(fifo) + " " + q(out_) +
                                " --rate 48000 --channels 2 --sample-type f32 2>" + q(scratch.path("err.txt"));
    const char* argv[] = {"/bin/sh", "-c", command.c_str(), nullptr};
    EXPECT_EQ(::posix_spawn(&pid_, "/bin/sh", nullptr, nullptr, const_cast<char**>(argv), environ), 0);
    fifo_ = ::open(fifo.c_str(), O_WRONLY | O_CLOEXEC);  // waits for varnhost to open its end
    EXPECT_GE(fifo_, 0);
    const auto* bytes = reinterpret_cast<const char*>(samples.data());
    for (std::size_t done = 0, total = samples.size() * sizeof(float); done < total;) {
      const ssize_t n = ::write(fifo_, bytes + done, total - done);
      if (n <= 0) break;
      done += static_cast<std::size_t>(n);
    }
  }
  ~RunningEncode() {
    if (pid_ > 0) stop(SIGKILL);
    if (fifo_ >= 0) ::close(fifo_);
  }

  // Waits until varnhost has written what it will write of the input it has, and has gone back to waiting.
  void waitForTheFileToSettle() const {
    std::uintmax_t last = 0;
    int stable = 0;
    for (int i = 0; i < 400 && stable < 20; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(25));
      std::error_code ec;
      const std::uintmax_t now = std::filesystem::file_size(out_, ec);
      stable = !ec && now == last && now > 0 ? stable + 1 : 0;
      last = now;
    }
    ASSERT_EQ(stable, 20) << "varnhost never settled";
  }

  // Sends the signal and returns how varnhost ended: its exit code, or -signal when the signal ended it.
  int stop(int signal) { return stopProcess(pid_, signal); }

  const std::filesystem::path& out() const { return out_; }

 private:
  std::filesystem::path out_;
  pid_t pid_ = -1;
  int fifo_ = -1;
};

// The frames the plug-in opens the file with, and their samples, which must be the first of the input.
std::size_t expectFramesOfTheInput(const ScratchDir& scratch, const std::filesystem::path& file,
                                   const std::vector<float>& input) {
  const std::int64_t frames = fileInfo(file)["frames"].get<std::int64_t>();
  EXPECT_GT(frames, 0);
  const auto decoded = scratch.path("decoded.f32");
  const CommandResult run = varnhost("decode " + q(file) + " " + q(decoded));
  EXPECT_EQ(run.status, 0) << run.err;
  const std::vector<std::uint8_t> bytes = readFile(decoded);
  EXPECT_EQ(bytes.size(), static_cast<std::size_t>(frames) * kChannels * sizeof(float));
  EXPECT_EQ(std::memcmp(bytes.data(), input.data(), std::min(bytes.size(), input.size() * sizeof(float))), 0);
  return static_cast<std::size_t>(frames);
}

TEST(ExportInterrupt, AKilledExportOpensWithTheFramesThatReachedTheDisk) {
  ScratchDir scratch;
  const std::vector<float> input = ramp();
  RunningEncode encode(scratch, input);
  encode.waitForTheFileToSettle();
  EXPECT_EQ(encode.stop(SIGKILL), -SIGKILL);

  const std::uint64_t length = std::filesystem::file_size(encode.out());
  const RiffLayout layout = readRiffLayout(encode.out());
  // Sizes of a file still being written: "read to the end of the file".
  EXPECT_EQ(layout.riffSizeField, 0xFFFFFFFFu);
  const std::vector<RiffChunk> data = layout.withId("data");
  ASSERT_EQ(data.size(), 1u);
  EXPECT_EQ(data[0].sizeField, 0xFFFFFFFFu);
  const std::uint64_t onDisk = (length - (data[0].headerOffset + 8)) / (kChannels * sizeof(float));
  EXPECT_EQ(expectFramesOfTheInput(scratch, encode.out(), input), onDisk);
}

// `varnhost convert IN OUT`, stopped (SIGSTOP) as soon as OUT holds more than `past` bytes; false when it
// finished first.
bool stopConversionPast(const std::filesystem::path& in, const std::filesystem::path& out, std::uint64_t past,
                        pid_t& pid) {
  posix_spawn_file_actions_t quiet;
  ::posix_spawn_file_actions_init(&quiet);
  ::posix_spawn_file_actions_addopen(&quiet, 1, "/dev/null", O_WRONLY, 0);
  ::posix_spawn_file_actions_addopen(&quiet, 2, "/dev/null", O_WRONLY, 0);
  const std::string program = VARNHOST_PATH;
  const std::string from = in.string();
  const std::string to = out.string();
  const char* argv[] = {program.c_str(), "convert", from.c_str(), to.c_str(), nullptr};
  const int spawned = ::posix_spawn(&pid, program.c_str(), &quiet, nullptr, const_cast<char**>(argv), environ);
  ::posix_spawn_file_actions_destroy(&quiet);
  if (spawned != 0) return false;
  // Polled without pause: a 1 MiB piece takes far longer to copy than a look at the file's size.
  for (;;) {
    struct stat st {};
    if (::stat(to.c_str(), &st) == 0 && static_cast<std::uint64_t>(st.st_size) > past) {
      ::kill(pid, SIGSTOP);
      return true;
    }
    int status = 0;
    if (::waitpid(pid, &status, WNOHANG) == pid) return false;
  }
}

TEST(ExportInterrupt, AConversionKilledWhileCopyingATrailingChunkOpensWithItsFramesAndNoGarbage) {
  ScratchDir scratch;
  Bytes samples(44100 * 4);
  for (std::size_t i = 0; i < samples.size(); ++i) samples[i] = static_cast<std::uint8_t>(i * 13 + i / 256);
  // 64 MiB of text: walked as chunk headers it would list blocks "xxxx".
  const Bytes ixml = filled(std::size_t{64} << 20, 'x');
  const auto source = scratch.path("source.wav");
  WavBuilder()
      .chunk("fmt ", fmtPayloadWithExtra(1, 2, 44100, 4, 16, {}))
      .chunk("data", samples)
      .chunk("iXML", ixml)
      .write(source);
  const std::uint64_t dataEnd = 12 + (8 + 18) + 8 + samples.size();
  const std::uint64_t fullLength = dataEnd + 8 + ixml.size();

  // Stopped, the process is checked to be in the middle of the chunk, then killed. A busy machine may let a
  // conversion finish before the test sees it; it is tried again.
  const auto out = scratch.path("out.wav");
  bool cut = false;
  for (int attempt = 0; attempt < 10 && !cut; ++attempt) {
    std::filesystem::remove(out);
    pid_t pid = -1;
    const bool stopped = stopConversionPast(source, out, dataEnd + 8, pid);
    if (stopped) {
      cut = std::filesystem::file_size(out) < fullLength;
      ::kill(pid, SIGKILL);
      int status = 0;
      ::waitpid(pid, &status, 0);
      EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
    }
  }
  ASSERT_TRUE(cut) << "the conversion was never stopped while it copied the chunk";

  const RiffLayout layout = readRiffLayout(out);
  EXPECT_EQ(layout.ids(), (std::vector<std::string>{"fmt ", "data", "JUNK"}));
  ASSERT_EQ(layout.chunks.size(), 3u);
  EXPECT_EQ(layout.chunks[1].sizeField, samples.size());
  EXPECT_EQ(layout.chunks[2].sizeField, 0xFFFFFFFFu);
  const nlohmann::json info = fileInfo(out);
  EXPECT_EQ(info["frames"], 44100);
  EXPECT_EQ(info["blocks"], nlohmann::json::array()) << info["blocks"].dump();
  EXPECT_EQ(chunkPayload(out, layout.chunks[1]), samples);
}

TEST(ExportInterrupt, SigintSigtermAndSighupCloseTheFileUnfinishedWithTrueSizes) {
  for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
    SCOPED_TRACE(signal);
    ScratchDir scratch;
    const std::vector<float> input = ramp();
    RunningEncode encode(scratch, input);
    encode.waitForTheFileToSettle();
    const std::uint64_t before = std::filesystem::file_size(encode.out());
    EXPECT_EQ(encode.stop(signal), 128 + signal);
    EXPECT_NE(readFile(scratch.path("err.txt")).size(), 0u) << "varnhost says it was interrupted";

    const std::uint64_t length = std::filesystem::file_size(encode.out());
    const RiffLayout layout = readRiffLayout(encode.out());
    EXPECT_EQ(layout.riffSizeField, length - 8);
    const std::vector<RiffChunk> data = layout.withId("data");
    ASSERT_EQ(data.size(), 1u);
    EXPECT_EQ(data[0].headerOffset + 8 + data[0].sizeField, length);
    // Closing hands on what varnhost still held: the file only grows, and every frame in it is the input's. On
    // an idle machine varnhost has read all of the input by then; a busy one may signal it earlier.
    EXPECT_GE(length, before);
    const std::size_t frames = expectFramesOfTheInput(scratch, encode.out(), input);
    EXPECT_EQ(frames, data[0].sizeField / (kChannels * sizeof(float)));
    EXPECT_LE(frames, kFrames);
  }
}

// `varnhost tone - --seconds 20000` with its standard output thrown away and TMPDIR in the test's folder, where
// the WAV for standard output is spooled until it is finished.
class SpooledTone {
 public:
  explicit SpooledTone(const ScratchDir& scratch) : tmp_(scratch.path("tmp")), err_(scratch.path("err.txt")) {
    std::filesystem::create_directories(tmp_);
    const std::string command =
        "TMPDIR=" + q(tmp_) + " exec " + varnhostCommand() + " tone - --seconds 20000 >/dev/null 2>" + q(err_);
    const char* argv[] = {"/bin/sh", "-c", command.c_str(), nullptr};
    EXPECT_EQ(::posix_spawn(&pid_, "/bin/sh", nullptr, nullptr, const_cast<char**>(argv), environ), 0);
  }
  ~SpooledTone() {
    if (pid_ > 0) stop(SIGKILL);
  }

  // Waits until the spool holds some MiB, so that the export is well under way.
  void waitForTheSpool() const {
    for (int i = 0; i < 400; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(25));
      if (spooledBytes() > (std::uint64_t{8} << 20)) return;
    }
    FAIL() << "the spool never grew";
  }

  int stop(int signal) { return stopProcess(pid_, signal); }

  std::uint64_t spooledBytes() const {
    std::uint64_t bytes = 0;
    std::error_code ec;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(tmp_, ec)) {
      if (entry.is_regular_file(ec)) bytes += entry.file_size(ec);
    }
    return bytes;
  }
  std::vector<std::string> leftovers() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(tmp_)) {
      names.push_back(std::filesystem::relative(entry.path(), tmp_).string());
    }
    return names;
  }
  std::string err() const {
    const std::vector<std::uint8_t> bytes = readFile(err_);
    return std::string(bytes.begin(), bytes.end());
  }
  pid_t pid() const { return pid_; }
  const std::filesystem::path& tmp() const { return tmp_; }

 private:
  std::filesystem::path tmp_;
  std::filesystem::path err_;
  pid_t pid_ = -1;
};

// A closed terminal (SIGHUP) ends an export to standard output as SIGINT and SIGTERM do: nothing of the spool
// or the plug-in's temporary file stays, and varnhost says that nothing reached standard output.
TEST(ExportInterrupt, ASignalDuringAnExportToStandardOutputLeavesNoTemporaryFile) {
  for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
    SCOPED_TRACE(signal);
    ScratchDir scratch;
    SpooledTone tone(scratch);
    tone.waitForTheSpool();
    EXPECT_EQ(tone.stop(signal), 128 + signal);
    EXPECT_EQ(tone.leftovers(), std::vector<std::string>{});
    EXPECT_NE(tone.err().find("; nothing reached standard output\n"), std::string::npos) << tone.err();
  }
}

// SIGKILL cannot be caught: what it leaves is named for its process, and the next export to standard output
// removes it once that process is gone.
TEST(ExportInterrupt, WhatAKilledExportToStandardOutputLeftIsRemovedByTheNextOne) {
  ScratchDir scratch;
  SpooledTone tone(scratch);
  tone.waitForTheSpool();
  const pid_t killed = tone.pid();
  EXPECT_EQ(tone.stop(SIGKILL), -SIGKILL);
  const std::vector<std::string> left = tone.leftovers();
  ASSERT_FALSE(left.empty());
  for (const std::string& name : left) {
    EXPECT_EQ(name.rfind("varnhost-" + std::to_string(killed) + "-", 0), 0u) << name << " names its process";
  }
  const CommandResult next =
      runCommand("TMPDIR=" + q(tone.tmp()) + " " + varnhostCommand() + " tone - --seconds 0.01 >/dev/null");
  EXPECT_EQ(next.status, 0) << next.err;
  EXPECT_EQ(tone.leftovers(), std::vector<std::string>{});
}

// A reader that stops reading: varnhost waits in the copy to standard output with the pipe full, and a signal
// then ends it with the count of what reached the pipe; the bytes that did are the start of the file.
TEST(ExportInterrupt, ASignalWhileTheFileGoesToStandardOutputSaysWhatReachedIt) {
  ScratchDir scratch;
  const auto tmp = scratch.path("tmp");
  std::filesystem::create_directories(tmp);
  const auto fifo = scratch.path("out.fifo");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(reader, 0);
  const std::string command = "TMPDIR=" + q(tmp) + " exec " + varnhostCommand() + " tone - --seconds 2 >" + q(fifo) +
                              " 2>" + q(scratch.path("err.txt"));
  const char* argv[] = {"/bin/sh", "-c", command.c_str(), nullptr};
  pid_t pid = -1;
  ASSERT_EQ(::posix_spawn(&pid, "/bin/sh", nullptr, nullptr, const_cast<char**>(argv), environ), 0);
  // The pipe fills and stays full: varnhost waits for the reader.
  int queued = 0;
  int stable = 0;
  for (int i = 0; i < 400 && stable < 10; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(25));
    int now = 0;
    ::ioctl(reader, FIONREAD, &now);
    stable = now > 0 && now == queued ? stable + 1 : 0;
    queued = now;
  }
  ASSERT_EQ(stable, 10) << "varnhost never filled the pipe";
  ::kill(pid, SIGINT);
  int status = 0;
  ::waitpid(pid, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 128 + SIGINT) << status;
  const std::vector<std::uint8_t> err = readFile(scratch.path("err.txt"));
  const std::string said(err.begin(), err.end());
  const std::string total = std::to_string(46 + 2 * 44100 * 4);  // header, "fmt " of 18 bytes, "data"
  EXPECT_NE(said.find("varnhost: tone interrupted by SIGINT; " + std::to_string(queued) + " of " + total +
                      " bytes reached standard output, the rest was not sent\n"),
            std::string::npos)
      << said;
  std::vector<std::uint8_t> sent(static_cast<std::size_t>(queued));
  EXPECT_EQ(::read(reader, sent.data(), sent.size()), queued);
  EXPECT_EQ(std::string(sent.begin(), sent.begin() + 4), "RIFF");
  ::close(reader);
  EXPECT_TRUE(std::filesystem::is_empty(tmp));
}

// Ctrl-C on a piped export, typed at a real terminal (the bar draws only on one): the bar stays where the
// export stopped, not at 100 %, and varnhost says that nothing reached standard output. The shell ignores
// SIGINT so that the pane stays to be read; varnhost catches it whatever it inherits.
TEST(ExportInterrupt, CtrlCOnAPipedExportLeavesTheBarWhereItWasAndSaysNothingWasSent) {
  requireTool("tmux");
  ScratchDir scratch;
  const auto tmp = scratch.path("tmp");
  std::filesystem::create_directories(tmp);
  const Pane pane("trap '' INT; TMPDIR=" + q(tmp) + " " + varnhostCommand() +
                  " tone - --seconds 20000 | cat >/dev/null; sleep 30");
  ASSERT_TRUE(pane.started());
  ASSERT_TRUE(pane.waitFor("frames/s")) << pane.screen();
  pane.keys({"C-c"});
  ASSERT_TRUE(pane.waitFor("nothing reached standard output")) << pane.screen();
  const std::string screen = pane.screen();
  const std::size_t bar = screen.find("tone [");
  ASSERT_NE(bar, std::string::npos) << screen;
  const std::string line = screen.substr(bar, screen.find('\n', bar) - bar);
  EXPECT_EQ(line.find("100%"), std::string::npos) << line;
  EXPECT_NE(screen.find("varnhost: tone interrupted by SIGINT; nothing reached standard output"), std::string::npos)
      << screen;
}

}  // namespace
}  // namespace varntest
