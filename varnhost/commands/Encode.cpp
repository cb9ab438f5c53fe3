// varnhost encode: raw interleaved 32-bit float (native endian) into a new file of any sample type.
#include <cstdio>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <vector>

#include "ExportOptions.h"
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

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

// Frames in the input; a trailing partial frame is an error, not something to drop silently.
std::uint64_t framesIn(const std::string& path, std::uint32_t channels) {
  const std::uint64_t bytes = std::filesystem::file_size(path);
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

  const std::uint64_t frames = framesIn(args.input, args.channels);
  FilePtr in(std::fopen(args.input.c_str(), "rb"));
  if (!in) throw std::runtime_error("cannot open " + args.input);

  HostSession session(options.pluginPath);
  HostFormat format(nullptr, &session.sink());
  format.sampleRate = args.rate;
  format.sampleFormatCode = target.formatCode;
  format.channelCount = args.channels;
  const std::vector<std::uint32_t> labels = args.labels.empty() ? defaultChannelLabels(args.channels) : args.labels;
  for (std::uint32_t c = 0; c < args.channels; ++c) format.channelLabels[c] = labels[c];
  format.settingsText = target.settingsText;
  format.duration = static_cast<std::int64_t>(frames);

  ExportSession exportSession(session, args.output, format, target.sampleType());
  std::vector<float> block(ExportSession::framesPerBlock(args.channels) * args.channels);
  return runExport(exportSession, args.output, frames, args.rate, "encode",
                   [&](ExportSession& out, std::uint64_t, std::uint64_t count) {
                     const std::size_t samples = count * args.channels;
                     if (std::fread(block.data(), sizeof(float), samples, in.get()) != samples) {
                       throw std::runtime_error("cannot read " + args.input);
                     }
                     return out.writeFloat({block.data(), samples});
                   });
}

const CommandRegistration kEncode{"encode", [](CLI::App& app, const GlobalOptions& options, int& exitCode) {
  auto* cmd = app.add_subcommand("encode", "write raw interleaved 32-bit float as a new file");
  auto args = std::make_shared<EncodeArgs>();
  cmd->add_option("IN.f32", args->input, "raw interleaved 32-bit float, native endian")->required();
  cmd->add_option("OUT.wav", args->output, "the file to write")->required();
  cmd->add_option("--rate", args->rate, "sample rate in Hz")->required()->check(CLI::Range(1u, 0xFFFFFFFFu));
  cmd->add_option("--channels", args->channels, "channels per frame")->required()->check(CLI::Range(1u, kMaxChannels));
  cmd->add_option("--labels", args->labels, "host channel labels, one per channel")->delimiter(',');
  addExportOptions(*cmd, args->exportOptions, true);
  cmd->add_option("--format-code", args->formatCode, "the host sample format code to export with");
  cmd->callback([&options, &exitCode, args] { exitCode = encode(options, *args); });
}};

}  // namespace
}  // namespace varnhost
