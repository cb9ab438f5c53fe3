// varnhost tone: a test tone as a new file, in the plug-in's default export format unless told otherwise.
#include <array>
#include <cmath>
#include <memory>
#include <numbers>
#include <vector>

#include "ExportOptions.h"
#include "host/HostSession.h"
#include "host/Selectors.h"

namespace varnhost {

namespace {

constexpr double kBaseFrequency = 440.0;
constexpr double kAmplitude = 0.5;  // -6 dBFS: clear of clipping in every type
// The format the plug-in proposes when it does not answer selector 13.
constexpr std::uint32_t kFallbackRate = 44100;
constexpr std::uint32_t kFallbackChannels = 2;
// Far beyond any file a tone is wanted for, and far from overflowing a frame count.
constexpr double kMaxFrames = 0x1p50;

struct ToneArgs {
  std::string output;
  double seconds = 1.0;
  std::optional<std::uint32_t> rate;
  std::optional<std::uint32_t> channels;
  ExportOptions exportOptions;
};

// Channel c sounds (c + 1) × 440 Hz, so that every channel can be told apart after a round trip.
void fillTone(std::vector<float>& block, std::uint64_t firstFrame, std::uint64_t frames, std::uint32_t channels,
              std::uint32_t rate) {
  for (std::uint64_t f = 0; f < frames; ++f) {
    const double t = static_cast<double>(firstFrame + f) / rate;
    for (std::uint32_t c = 0; c < channels; ++c) {
      const double phase = 2.0 * std::numbers::pi * kBaseFrequency * (c + 1) * t;
      block[f * channels + c] = static_cast<float>(kAmplitude * std::sin(phase));
    }
  }
}

int tone(const GlobalOptions& options, const ToneArgs& args) {
  HostSession session(options.pluginPath);
  HostFormat proposed(nullptr, &session.sink());
  if (session.call(kSelectorDefaultFormat, 0, &proposed) != 0) {
    proposed.sampleRate = kFallbackRate;
    proposed.channelCount = kFallbackChannels;
    proposed.sampleFormatCode = kFormatCode16Bit;
  }
  ExportTarget target;
  target.formatCode = proposed.sampleFormatCode;
  applyExportOptions(args.exportOptions, target);
  const std::uint32_t rate = args.rate.value_or(proposed.sampleRate);
  const auto channels = args.channels.value_or(static_cast<std::uint32_t>(proposed.channelCount));
  if (rate == 0 || channels == 0) throw UsageError("the plug-in proposes no rate or channel count; give them");
  const double wanted = std::round(args.seconds * rate);
  if (!(wanted >= 0.0 && wanted <= kMaxFrames)) throw UsageError("--seconds is out of range");
  const auto frames = static_cast<std::uint64_t>(wanted);

  HostFormat format(nullptr, &session.sink());
  format.sampleRate = rate;
  format.sampleFormatCode = target.formatCode;
  format.channelCount = channels;
  const std::vector<std::uint32_t> labels = defaultChannelLabels(channels);
  for (std::uint32_t c = 0; c < channels; ++c) format.channelLabels[c] = labels[c];
  format.settingsText = target.settingsText;
  format.duration = static_cast<std::int64_t>(frames);

  OutputPath output(args.output);
  ExportSession exportSession(session, output.path(), format, target.sampleType());
  const std::uint64_t blockSamples = ExportSession::framesPerBlock(channels) * channels;
  std::array<std::vector<float>, kExportSlots> samples;
  ExportFeed feed;
  feed.prepare = [&](ExportSession::Block& block, std::size_t slot, std::uint64_t first, std::uint64_t count) {
    samples[slot].resize(blockSamples);
    fillTone(samples[slot], first, count, channels, rate);
    exportSession.prepareFloat(block, samples[slot].data(), count);
    return count;
  };
  return runExport(exportSession, output, frames, rate, "tone", feed);
}

const CommandRegistration kTone{"tone", [](CLI::App& app, const GlobalOptions& options, int& exitCode) {
  auto* cmd = app.add_subcommand("tone", "write a test tone (440 Hz times the channel number) as a new file");
  auto args = std::make_shared<ToneArgs>();
  cmd->add_option("OUT.wav", args->output, "the file to write; - writes standard output")->required();
  cmd->add_option("--seconds", args->seconds, "length in seconds")->capture_default_str()->check(CLI::NonNegativeNumber);
  cmd->add_option("--rate", args->rate, "sample rate in Hz (default: the plug-in's proposal)")
      ->check(CLI::Range(1u, 0xFFFFFFFFu));
  cmd->add_option("--channels", args->channels, "channels (default: the plug-in's proposal)")
      ->check(CLI::Range(1u, 65535u));
  addExportOptions(*cmd, args->exportOptions, false);
  cmd->callback([&options, &exitCode, args] { exitCode = tone(options, *args); });
}};

}  // namespace
}  // namespace varnhost
