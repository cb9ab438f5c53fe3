// varnhost waveform: a picture of the file's waveform (PNG or SVG, by the output's name), drawn from the least
// and greatest sample of each channel in each column, gathered in one pass over the samples in constant memory.
#include <algorithm>
#include <cctype>
#include <memory>
#include <string>
#include <vector>

#include "Command.h"
#include "NumberOptions.h"
#include "analysis/PeakColumns.h"
#include "analysis/WaveformPicture.h"
#include "host/FramePass.h"
#include "host/HostSession.h"
#include "host/OpenedFile.h"
#include "host/ReadableUnits.h"
#include "host/ReplacedFile.h"
#include "host/StandardStreams.h"

namespace varnhost {

namespace {

constexpr std::int32_t kDefaultWidth = 1200;
constexpr std::int32_t kDefaultHeight = 300;
constexpr std::int32_t kLargestSide = 16384;
// The smallest picture with room for the axis and a lane.
constexpr std::int32_t kSmallestWidth = 16;
// Leaves 8 pixels of lanes above the axis, so up to 8 channels fit in the lowest picture.
constexpr std::int32_t kSmallestHeight = kAxisHeight + 8;

// Values as parsed from the command line; the initial sizes are also the defaults the help text
// shows.
struct WaveformArgs {
  std::string input;
  std::string output;
  std::int32_t width = kDefaultWidth;
  std::int32_t height = kDefaultHeight;
};

// PNG or SVG from the output's name; standard output gets PNG.
PictureFormat formatOf(const std::string& output) {
  // Tested first, since a stream has no extension to go by.
  if (namesStandardStream(output)) return PictureFormat::kPng;
  // Without a dot rfind returns npos, which min turns into the name's size; the extension is then
  // empty and the name is refused below. "a.b.PNG" gives ".PNG".
  std::string extension = output.substr(std::min(output.size(), output.rfind('.')));
  // The lambda takes unsigned char because tolower is undefined for the negative values a plain
  // char can have.
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  if (extension == ".png") return PictureFormat::kPng;
  if (extension == ".svg") return PictureFormat::kSvg;
  throw UsageError("the picture's name must end in .png or .svg: " + output);
}

// "1 FL", "2 FR": the channel's number and, where the plug-in set one, its label.
std::vector<std::string> laneNames(const OpenedFile& file) {
  std::vector<std::string> names;
  // Numbered from 1 for the reader, while the label calls below count from 0.
  for (std::int64_t c = 0; c < file.channels(); ++c) names.push_back(std::to_string(c + 1));
  for (const auto& [index, label] : file.info().labelCalls) {
    // A label for a channel the file does not have is ignored, and one of kLabelNone leaves the
    // bare number.
    if (index < names.size() && label != varnapi::kLabelNone) names[index] += ' ' + channelLabelName(label);
  }
  return names;
}

// Checks what can be checked without the plug-in, opens the file, folds its samples into columns
// in one pass and writes the picture at the end. Usage errors throw; refusals and read failures
// come back as exit codes.
int waveform(const GlobalOptions& options, const WaveformArgs& args) {
  // Settled first, so that a wrong extension is reported before the input is opened.
  const PictureFormat format = formatOf(args.output);
  // Compares the files and not just the spelling of the paths; a picture going to standard output
  // replaces nothing and skips the check.
  if (!namesStandardStream(args.output) && namesSameFile(args.input, args.output)) {
    throw UsageError("the output would replace the input " + args.input);
  }
  const InputPath input(args.input);
  HostSession session(options.pluginPath);
  OpenedFile file(session, input.path());
  if (!file.isOpen()) return openRefused(session, file.result(), input.path(), input.shown());
  const std::int64_t channels = file.channels();
  const std::int64_t frames = file.frames();
  // The later steps depend on these: the rate is a divisor for the duration, and the columns are
  // laid out from the channel and frame counts. An empty file, with 0 frames, is let through.
  if (channels < 1 || frames < 0 || file.info().sampleRate == 0) {
    throw std::runtime_error(input.shown() + ": the plug-in reported " + std::to_string(channels) + " channels at " +
                             std::to_string(file.info().sampleRate) + " Hz");
  }
  // Each lane needs at least one pixel row of what the axis leaves.
  if (channels > args.height - kAxisHeight) {
    throw UsageError("a picture " + std::to_string(args.height) + " pixels high has no lane for each of " +
                     std::to_string(channels) + " channels: give a larger --height");
  }
  PeakColumns columns(channels, frames, args.width);
  // Frames already passed on. It gives add() the position of each run in the file, and so must
  // advance after the call.
  std::int64_t done = 0;
  std::string failed;
  const std::int32_t result = passOverFrames(
      file, "waveform",
      [&](const float* samples, std::int64_t n) {
        columns.add(samples, done, n);
        done += n;
      },
      failed);
  // A pass that fails partway ends here, before the output is touched.
  if (result != 0) return exitCodeOf(result, "reading " + failed + " of", input.shown());
  const double seconds = static_cast<double>(frames) / file.info().sampleRate;
  // The frame count and rate give the length in seconds for the time axis.
  writeReplacing(args.output, drawWaveform(columns, {args.width, args.height, format, seconds, laneNames(file)}));
  return kExitOk;
}

const CommandRegistration kWaveform{
    "waveform", [](CLI::App& app, const GlobalOptions& options, int& exitCode) {
      auto* cmd = app.add_subcommand("waveform", "draw the waveform of a file as a PNG or SVG picture");
      // Owned jointly with the callback below, since the options keep writing into it after this
      // function has returned.
      auto args = std::make_shared<WaveformArgs>();
      cmd->add_option("FILE", args->input, "the file to draw; - reads standard input")->required();
      cmd->add_option("OUT", args->output, "the picture to write, OUT.png or OUT.svg; - writes PNG to standard output")
          ->required();
      // The range check holds for the width the columns are later built with.
      cmd->add_option("--width", args->width, "the picture's width in pixels, a column each")
          ->check(wholeNumberIn(kSmallestWidth, kLargestSide))
          ->capture_default_str();
      cmd->add_option("--height", args->height, "the picture's height in pixels, the time axis included")
          ->check(wholeNumberIn(kSmallestHeight, kLargestSide))
          ->capture_default_str();
      cmd->callback([&options, &exitCode, args] { exitCode = waveform(options, *args); });
    }};

}  // namespace
}  // namespace varnhost
