// varnhost tone: a test tone as a new file, in the plug-in's default export format unless told otherwise.
#include <array>
#include <cmath>
#include <limits>
#include <memory>
#include <numbers>
#include <vector>

#include "ExportOptions.h"
#include "NumberOptions.h"
#include "host/HostSession.h"
#include "host/Selectors.h"

namespace varnhost {

namespace {

constexpr double kDefaultFrequency = 440.0;
constexpr double kDefaultLevel = -6.0;  // dBFS: clear of clipping in every type
// A level above full scale is allowed, to make clipping on purpose.
constexpr double kMaxLevel = 20.0;
// The format the plug-in proposes when it does not answer selector 13.
constexpr std::uint32_t kFallbackRate = 44100;
constexpr std::uint32_t kFallbackChannels = 2;
// Far beyond any file a tone is wanted for, and far from overflowing a frame count.
constexpr double kMaxFrames = 0x1p50;

// Values as parsed from the command line. rate and channels stay empty when their options are not
// given, so that tone() can tell "not given" from a number and fall back on the plug-in's
// proposal.
struct ToneArgs {
  std::string output;
  double seconds = 1.0;
  double frequency = kDefaultFrequency;
  double level = kDefaultLevel;
  std::optional<std::uint32_t> rate;
  std::optional<std::uint32_t> channels;
  ExportOptions exportOptions;
};

struct ToneShape {
  double frequency;  // Hz, of the first channel
  double amplitude;  // 1.0 is full scale
};

// Channel c sounds (c + 1) times the frequency, so that every channel can be told apart after a round trip.
void fillTone(std::vector<float>& block, std::uint64_t firstFrame, std::uint64_t frames, std::uint32_t channels,
              std::uint32_t rate, const ToneShape& shape) {
  // f counts within the block while firstFrame places the block in the file, so the time below is
  // absolute and the sine goes on without a jump where two blocks meet.
  for (std::uint64_t f = 0; f < frames; ++f) {
    const double t = static_cast<double>(firstFrame + f) / rate;
    for (std::uint32_t c = 0; c < channels; ++c) {
      // c starts at 0: at 440 Hz the first channel gets 440 Hz, the second 880 Hz and the third
      // 1320 Hz.
      const double phase = 2.0 * std::numbers::pi * shape.frequency * (c + 1) * t;
      block[f * channels + c] = static_cast<float>(shape.amplitude * std::sin(phase));
    }
  }
}

// Settles the format first (the plug-in's proposal, then the options over it), then the length and
// level, and hands an export session and a feed that computes each block on demand to runExport,
// whose result is the exit code.
int tone(const GlobalOptions& options, const ToneArgs& args) {
  HostSession session(options.pluginPath);
  HostFormat proposed(nullptr, &session.sink());
  if (session.call(kSelectorGetDefaultFormat, 0, &proposed) != 0) {
    proposed.sampleRate = kFallbackRate;
    proposed.channelCount = kFallbackChannels;
    proposed.sampleFormatCode = kHostFormat16Bit;
  }
  ExportTarget target;
  target.formatCode = proposed.sampleFormatCode;
  // Runs after the proposal is in target, so that an option given by the user wins over the
  // plug-in's format code.
  applyExportOptions(args.exportOptions, target);
  const std::uint32_t rate = args.rate.value_or(proposed.sampleRate);
  const auto channels = args.channels.value_or(static_cast<std::uint32_t>(proposed.channelCount));
  // The options admit no zero, so a zero here comes from the proposal of a plug-in that answered
  // selector 13 with 0.
  if (rate == 0 || channels == 0) throw UsageError("the plug-in proposes no rate or channel count; give them");
  // Rounded to whole frames: 0.5 seconds at 44100 Hz gives 22050.
  const double wanted = std::round(args.seconds * rate);
  // Written as a negated range so that NaN, which fails both comparisons, is refused too. The
  // conversion to an integer below relies on this check.
  if (!(wanted >= 0.0 && wanted <= kMaxFrames)) {
    throw UsageError("--seconds: " + std::to_string(args.seconds) + " seconds at " + std::to_string(rate) +
                     " Hz is more than the 2^50 frames a tone can have");
  }
  // Decibels to a linear factor: -6 gives about 0.501, 0 gives 1.0, 20 gives 10.0, and minus
  // infinity gives 0, which is silence.
  const ToneShape shape{args.frequency, std::pow(10.0, args.level / 20.0)};
  const auto frames = static_cast<std::uint64_t>(wanted);

  HostFormat format(nullptr, &session.sink());
  format.sampleRate = rate;
  format.sampleFormatCode = target.formatCode;
  format.channelCount = channels;
  const std::vector<std::uint32_t> labels = defaultChannelLabels(channels);
  for (std::uint32_t c = 0; c < channels; ++c) format.channelLabels[c] = labels[c];
  format.settingsText = target.settingsText;
  // The length is announced before the export starts; here it is known exactly.
  format.duration = static_cast<std::int64_t>(frames);

  OutputPath output(args.output);
  // Declared after output, so it is destroyed first: an unfinished file's handle is closed before
  // the output path object goes away.
  ExportSession exportSession(session, output.path(), format, target.sampleType());
  // Floats in a full block: with two channels 262144 frames, so 524288 floats.
  const std::uint64_t blockSamples = ExportSession::framesPerBlock(channels) * channels;
  // One buffer per slot, because a prepared mono block points straight into its buffer until it is
  // written; a shared buffer would be overwritten under it.
  std::array<std::vector<float>, kExportSlots> samples;
  ExportFeed feed;
  feed.prepare = [&](ExportSession::Block& block, std::size_t slot, std::uint64_t first, std::uint64_t count) {
    // The size is the same on each call, even for a shorter last block, so the storage is
    // allocated once per slot and stays where it is. The frames past count are neither filled nor
    // passed on.
    samples[slot].resize(blockSamples);
    fillTone(samples[slot], first, count, channels, rate, shape);
    exportSession.prepareFloat(block, samples[slot].data(), count);
    return count;
  };
  return runExport(exportSession, output, frames, rate, "tone", feed, args.exportOptions.durable);
}

const CommandRegistration kTone{
    "tone", [](CLI::App& app, const GlobalOptions& options, int& exitCode) {
      auto* cmd =
          app.add_subcommand("tone", "write a test tone (the frequency times the channel number) as a new file");
      // Shared with the callback, which keeps the struct alive after this function returns; the
      // options write into its fields during parsing.
      auto args = std::make_shared<ToneArgs>();
      cmd->add_option("OUT.wav", args->output, "the file to write; - writes standard output")->required();
      const double infinity = std::numeric_limits<double>::infinity();
      cmd->add_option("--seconds", args->seconds, "length in seconds")
          ->capture_default_str()
          ->check(numberIn(0, infinity));
      cmd->add_option("--frequency", args->frequency,
                      "frequency of the first channel in Hz; channel c sounds c times it")
          ->capture_default_str()
          ->check(numberIn(0, infinity));
      // The lower bound of minus infinity lets silence be asked for.
      cmd->add_option("--level", args->level, "peak level in dBFS (0 is full scale; above 0 clips in integer types)")
          ->capture_default_str()
          ->check(numberIn(-infinity, kMaxLevel));
      cmd->add_option("--rate", args->rate, "sample rate in Hz (default: the plug-in's proposal, 44100)")
          ->check(wholeNumberIn(1, 0xFFFFFFFF));
      cmd->add_option("--channels", args->channels, "channels (default: the plug-in's proposal, 2)")
          ->check(wholeNumberIn(1, kMaxChannelCount));
      addExportOptions(*cmd, args->exportOptions, {"the plug-in's proposal, s16", "rf64"});
      // options and exitCode are captured by reference and must outlive the parse; args is
      // captured by value to share ownership.
      cmd->callback([&options, &exitCode, args] { exitCode = tone(options, *args); });
    }};

}  // namespace
}  // namespace varnhost
