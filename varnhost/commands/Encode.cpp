// varnhost encode: raw interleaved 32-bit float (native endian), from a file or a stream, into a new file of any
// sample type.
#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <vector>

#include "ExportOptions.h"
#include "Interrupts.h"
#include "NumberOptions.h"
#include "host/FileProblem.h"
#include "host/HostSampleCodec.h"
#include "host/HostSession.h"
#include "host/StandardStreams.h"
#include "host/SystemCalls.h"

namespace varnhost {

namespace {

struct EncodeArgs {
  std::string input;
  std::string output;
  std::uint32_t rate = 0;
  std::uint32_t channels = 0;
  std::vector<std::uint32_t> labels;
  ExportOptions exportOptions;
  std::optional<std::int32_t> formatCode;
};

// The raw input, read in blocks into the caller's buffers: a regular file, whose length gives the frame count,
// or a stream (standard input, a pipe or FIFO named by its path, a device), read until it ends. Memory stays
// the same whatever the input's length, and a stream needs no copy in a temporary file. The first kHeadBytes
// of a stream are read ahead: a stream that ends within them has a known length, and so becomes the same file
// as those bytes read from a file would; the file of a longer one starts with its length unknown.
class RawFloatInput {
  static constexpr std::size_t kHeadBytes = std::size_t{16} << 20;

 public:
  RawFloatInput(const std::string& argument, std::uint32_t channels)
      : shown_(namesStandardStream(argument) ? "standard input" : argument),
        frameBytes_(std::uint64_t{channels} * sizeof(float)) {
    if (namesStandardStream(argument)) {
      fd_ = sys::kStandardInput;
    } else {
      fd_ = sys::openForReading(argument);
      if (fd_ < 0) throw FileProblem(systemProblem("cannot read", shown_, errno));
      owned_ = true;
    }
    const std::optional<sys::FileStatus> status = sys::statusOf(fd_);
    if (!status) fail(errno);
    if (status->kind == sys::FileKind::kFolder) fail(EISDIR);
    if (status->kind == sys::FileKind::kRegular) {
      checkWholeFrames(status->size);
      frames_ = status->size / frameBytes_;
      sys::adviseSequential(fd_);
      return;
    }
    stream_ = true;
    head_.resize(kHeadBytes);
    const std::size_t got = readFd(head_.data(), head_.size());
    head_.resize(got);
    if (got < kHeadBytes) {
      checkWholeFrames(got);
      frames_ = got / frameBytes_;
    }
  }
  ~RawFloatInput() {
    if (owned_) sys::closeFile(fd_);
  }
  RawFloatInput(const RawFloatInput&) = delete;
  RawFloatInput& operator=(const RawFloatInput&) = delete;

  // The frame count, or kUnknownFrames for a stream.
  std::uint64_t frames() const { return frames_; }

  // Up to count frames into destination; fewer only where the input ends.
  std::uint64_t read(float* destination, std::uint64_t count) {
    auto* bytes = reinterpret_cast<char*>(destination);
    const auto wanted = static_cast<std::size_t>(count * frameBytes_);
    const std::size_t fromHead = std::min(wanted, head_.size() - headRead_);
    if (fromHead > 0) {
      std::memcpy(bytes, head_.data() + headRead_, fromHead);
      headRead_ += fromHead;
      if (headRead_ == head_.size()) {
        head_ = {};  // served: its memory goes
        headRead_ = 0;
      }
    }
    const std::size_t got = fromHead + readFd(bytes + fromHead, wanted - fromHead);
    total_ += got;
    // An interrupted export is abandoned: a frame cut short by the signal is not the input's fault.
    if (got < wanted && InterruptWatch::received() == 0) checkWholeFrames(total_);
    return got / frameBytes_;
  }

 private:
  // Up to count bytes, fewer only where the input ends or SIGINT or SIGTERM stops the export. A stream is
  // polled before each read, so that a read waiting for more notices the signal whichever thread took it.
  std::size_t readFd(char* bytes, std::size_t count) {
    std::size_t got = 0;
    while (got < count && !ended_ && InterruptWatch::received() == 0) {
      if (stream_ && !readableSoon()) continue;
      const long long n = sys::readSome(fd_, bytes + got, count - got);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) fail(errno);
      ended_ = n == 0;
      got += static_cast<std::size_t>(n > 0 ? n : 0);
    }
    return got;
  }

  bool readableSoon() const {
    constexpr int kPollMilliseconds = 100;
    return sys::readableSoon(fd_, kPollMilliseconds);  // readable, closed or failed: the read tells which
  }

  [[noreturn]] void fail(int error) const { throw FileProblem(systemProblem("cannot read", shown_, error)); }

  // A trailing partial frame is an error, not something to drop silently.
  void checkWholeFrames(std::uint64_t bytes) const {
    if (bytes % frameBytes_ != 0) {
      throw std::runtime_error(shown_ + " holds " + std::to_string(bytes) + " bytes, not whole frames of " +
                               std::to_string(frameBytes_ / sizeof(float)) + " 32-bit floats");
    }
  }

  std::string shown_;
  std::uint64_t frameBytes_;
  int fd_ = -1;
  bool owned_ = false;
  std::uint64_t frames_ = kUnknownFrames;
  std::uint64_t total_ = 0;
  bool ended_ = false;
  bool stream_ = false;
  std::vector<char> head_;
  std::size_t headRead_ = 0;
};

int encode(const GlobalOptions& options, const EncodeArgs& args) {
  refuseOutputOverInput(args.input, args.output);
  if (!args.labels.empty() && args.labels.size() != args.channels) {
    throw UsageError("--labels names " + std::to_string(args.labels.size()) + " channels, --channels " +
                     std::to_string(args.channels));
  }
  ExportTarget target;
  target.chooseSampleType(kTypeFloat32);
  applyExportOptions(args.exportOptions, target);
  if (args.formatCode) target.formatCode = *args.formatCode;

  RawFloatInput in(args.input, args.channels);
  const std::uint64_t frames = in.frames();

  HostSession session(options.pluginPath);
  HostFormat format(nullptr, &session.sink());
  format.sampleRate = args.rate;
  format.sampleFormatCode = target.formatCode;
  format.channelCount = args.channels;
  const std::vector<std::uint32_t> labels = args.labels.empty() ? defaultChannelLabels(args.channels) : args.labels;
  for (std::uint32_t c = 0; c < args.channels; ++c) format.channelLabels[c] = labels[c];
  format.settingsText = target.settingsText;
  format.duration = frames == kUnknownFrames ? 0 : static_cast<std::int64_t>(frames);  // 0: not known

  OutputPath output(args.output);
  ExportSession exportSession(session, output.path(), format, target.sampleType());
  const std::uint64_t blockSamples = ExportSession::framesPerBlock(args.channels) * args.channels;
  std::array<std::vector<float>, kExportSlots> samples;
  ExportFeed feed;
  feed.prepare = [&](ExportSession::Block& block, std::size_t slot, std::uint64_t, std::uint64_t count) {
    samples[slot].resize(blockSamples);
    const std::uint64_t got = in.read(samples[slot].data(), count);
    exportSession.prepareFloat(block, samples[slot].data(), got);
    return got;
  };
  return runExport(exportSession, output, frames, args.rate, "encode", feed, args.exportOptions.durable);
}

const CommandRegistration kEncode{
    "encode", [](CLI::App& app, const GlobalOptions& options, int& exitCode) {
      auto* cmd = app.add_subcommand("encode", "write raw interleaved 32-bit float as a new file");
      auto args = std::make_shared<EncodeArgs>();
      cmd->add_option("IN.f32", args->input,
                      "raw interleaved 32-bit float, native endian, from a file or a stream read to its end; "
                      "- reads standard input")
          ->required();
      cmd->add_option("OUT.wav", args->output, "the file to write; - writes standard output")->required();
      cmd->add_option("--rate", args->rate, "sample rate in Hz")->required()->check(wholeNumberIn(1, 0xFFFFFFFF));
      cmd->add_option("--channels", args->channels, "channels per frame")
          ->required()
          ->check(wholeNumberIn(1, kMaxChannelCount));
      cmd->add_option("--labels", args->labels,
                      "host channel labels, one per channel: 0 none, 100-117 speakers, 134-137 ambisonic W X Y Z")
          ->delimiter(',')
          ->check(hostChannelLabel());
      addExportOptions(*cmd, args->exportOptions, {"f32", "rf64"});
      cmd->add_option("--format-code", args->formatCode,
                      "the host sample format code to export with (default: the one that keeps the sample type)")
          ->check(wholeNumberIn(INT32_MIN, INT32_MAX));
      cmd->callback([&options, &exitCode, args] { exitCode = encode(options, *args); });
    }};

}  // namespace
}  // namespace varnhost
