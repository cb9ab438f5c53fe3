// varnhost encode: raw interleaved 32-bit float (native endian) into a new file of any sample type.
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <stdexcept>
#include <vector>

#include "ExportOptions.h"
#include "host/FileProblem.h"
#include "host/HostSampleCodec.h"
#include "host/HostSession.h"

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

constexpr std::uint32_t kMaxChannels = 65535;  // the format chunk holds the count in 16 bits

// The input mapped into memory: the samples go from the page cache to the plug-in's buffers without a copy
// into a read buffer first.
class MappedInput {
 public:
  MappedInput(const std::string& path, std::uint64_t bytes) : bytes_(bytes) {
    if (bytes_ == 0) return;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) throw std::runtime_error("cannot open " + path);
    void* at = ::mmap(nullptr, bytes_, PROT_READ, MAP_PRIVATE, fd, 0);
    ::close(fd);
    if (at == MAP_FAILED) throw std::runtime_error("cannot map " + path);
    ::madvise(at, bytes_, MADV_SEQUENTIAL);
    data_ = static_cast<const float*>(at);
  }
  ~MappedInput() {
    if (data_ != nullptr) ::munmap(const_cast<float*>(data_), bytes_);
  }
  MappedInput(const MappedInput&) = delete;
  MappedInput& operator=(const MappedInput&) = delete;

  const float* data() const { return data_; }

 private:
  std::uint64_t bytes_;
  const float* data_ = nullptr;
};

// Frames in the input; a trailing partial frame is an error, not something to drop silently.
std::uint64_t framesIn(const std::string& path, std::uint64_t bytes, std::uint32_t channels) {
  const std::uint64_t frameBytes = std::uint64_t{channels} * sizeof(float);
  if (bytes % frameBytes != 0) {
    throw std::runtime_error(path + " holds " + std::to_string(bytes) + " bytes, not whole frames of " +
                             std::to_string(channels) + " 32-bit floats");
  }
  return bytes / frameBytes;
}

int encode(const GlobalOptions& options, const EncodeArgs& args) {
  if (!args.labels.empty() && args.labels.size() != args.channels) {
    throw UsageError("--labels names " + std::to_string(args.labels.size()) + " channels, --channels " +
                     std::to_string(args.channels));
  }
  ExportTarget target;
  target.chooseSampleType(kTypeF32);
  applyExportOptions(args.exportOptions, target);
  if (args.formatCode) target.formatCode = *args.formatCode;

  const InputPath input(args.input);
  if (const std::optional<std::string> problem = readProblem(input.path(), input.shown())) throw FileProblem(*problem);
  const std::uint64_t bytes = std::filesystem::file_size(input.path());
  const std::uint64_t frames = framesIn(input.shown(), bytes, args.channels);
  const MappedInput in(input.path(), bytes);

  HostSession session(options.pluginPath);
  HostFormat format(nullptr, &session.sink());
  format.sampleRate = args.rate;
  format.sampleFormatCode = target.formatCode;
  format.channelCount = args.channels;
  const std::vector<std::uint32_t> labels = args.labels.empty() ? defaultChannelLabels(args.channels) : args.labels;
  for (std::uint32_t c = 0; c < args.channels; ++c) format.channelLabels[c] = labels[c];
  format.settingsText = target.settingsText;
  format.duration = static_cast<std::int64_t>(frames);

  OutputPath output(args.output);
  ExportSession exportSession(session, output.path(), format, target.sampleType());
  return runExport(exportSession, output, frames, args.rate, "encode",
                   [&](ExportSession& out, std::uint64_t first, std::uint64_t count) {
                     return out.writeFloat({in.data() + first * args.channels, count * args.channels});
                   });
}

const CommandRegistration kEncode{"encode", [](CLI::App& app, const GlobalOptions& options, int& exitCode) {
  auto* cmd = app.add_subcommand("encode", "write raw interleaved 32-bit float as a new file");
  auto args = std::make_shared<EncodeArgs>();
  cmd->add_option("IN.f32", args->input, "raw interleaved 32-bit float, native endian; - reads standard input")
      ->required();
  cmd->add_option("OUT.wav", args->output, "the file to write; - writes standard output")->required();
  cmd->add_option("--rate", args->rate, "sample rate in Hz")->required()->check(CLI::Range(1u, 0xFFFFFFFFu));
  cmd->add_option("--channels", args->channels, "channels per frame")->required()->check(CLI::Range(1u, kMaxChannels));
  cmd->add_option("--labels", args->labels, "host channel labels, one per channel")->delimiter(',');
  addExportOptions(*cmd, args->exportOptions, true);
  cmd->add_option("--format-code", args->formatCode, "the host sample format code to export with");
  cmd->callback([&options, &exitCode, args] { exitCode = encode(options, *args); });
}};

}  // namespace
}  // namespace varnhost
