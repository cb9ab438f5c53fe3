// varnhost stats: the levels of each channel and of all of them (peak, true peak, RMS, DC offset, extremes,
// samples at or beyond full scale) and the EBU R128 integrated loudness and loudness range, in one pass over the
// samples in constant memory.
#include <algorithm>
#include <cstdio>
#include <iostream>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "Command.h"
#include "analysis/FileParts.h"
#include "analysis/Loudness.h"
#include "analysis/SampleLevels.h"
#include "analysis/TruePeaks.h"
#include "host/FramePass.h"
#include "host/HostSession.h"
#include "host/OpenedFile.h"
#include "host/ReadableUnits.h"
#include "host/StandardStreams.h"

namespace varnhost {

namespace {

using Json = nlohmann::ordered_json;

Json optionalJson(const std::optional<double>& value) { return value ? Json(*value) : Json(); }

Json levelsJson(const ChannelLevels& levels, double truePeak) {
  return Json{{"peak", levels.peak()},
              {"peakDbfs", optionalJson(decibels(levels.peak()))},
              {"truePeak", truePeak},
              {"truePeakDbtp", optionalJson(decibels(truePeak))},
              {"rms", levels.rms()},
              {"rmsDbfs", optionalJson(decibels(levels.rms()))},
              {"dcOffset", levels.dcOffset()},
              {"min", levels.samples == 0 ? Json() : Json(levels.min)},
              {"max", levels.samples == 0 ? Json() : Json(levels.max)},
              {"clipped", levels.clipped}};
}

std::vector<std::uint32_t> channelLabels(const OpenedFile& file) {
  std::vector<std::uint32_t> labels(static_cast<std::size_t>(file.channels()), varnapi::kLabelNone);
  for (const auto& [index, label] : file.info().labelCalls) {
    if (index < labels.size()) labels[index] = label;
  }
  return labels;
}

struct Measured {
  std::vector<ChannelLevels> channels;
  ChannelLevels overall;
  std::vector<double> truePeaks;
  double overallTruePeak = 0;
  std::optional<double> integrated;
  std::optional<double> range;
};

Json statsJson(const std::string& path, const OpenedFile& file, const Measured& m) {
  const std::vector<std::uint32_t> labels = channelLabels(file);
  Json channels = Json::array();
  for (std::size_t c = 0; c < m.channels.size(); ++c) {
    Json channel{{"channel", c + 1}, {"label", labels[c]}, {"labelName", channelLabelName(labels[c])}};
    channel.update(levelsJson(m.channels[c], m.truePeaks[c]));
    channels.push_back(std::move(channel));
  }
  Json overall = levelsJson(m.overall, m.overallTruePeak);
  overall.update({{"integratedLufs", optionalJson(m.integrated)}, {"loudnessRangeLu", optionalJson(m.range)}});
  const OpenedFileInfo& info = file.info();
  return Json{{"file", path},
              {"channels", info.channels},
              {"sampleRate", info.sampleRate},
              {"frames", info.frames},
              {"duration", clockTime(static_cast<std::uint64_t>(info.frames), info.sampleRate)},
              {"overall", std::move(overall)},
              {"perChannel", std::move(channels)}};
}

struct Row {
  const char* title;
  const char* field;
  const char* format;
  const char* none;  // what null shows: a decibel value of silence, or an extreme of no samples at all
};

// clang-format off
constexpr Row kRows[] = {
    {"peak dBFS", "peakDbfs", "%.2f", "-inf"}, {"peak", "peak", "%.6f", "-"},
    {"true peak dBTP", "truePeakDbtp", "%.2f", "-inf"}, {"RMS dBFS", "rmsDbfs", "%.2f", "-inf"},
    {"DC offset", "dcOffset", "%.6f", "-"}, {"min", "min", "%.6f", "-"}, {"max", "max", "%.6f", "-"},
    {"clipped", "clipped", "%.0f", "-"},
};
// clang-format on

std::string number(const Json& value, const char* format, const char* none) {
  if (value.is_null()) return none;
  char text[32];
  std::snprintf(text, sizeof text, format, value.get<double>());
  return text;
}

// A table like sox's: a row a measure, the overall column first, then a column a channel.
void printStatsText(const Json& stats) {
  std::vector<const Json*> columns{&stats["overall"]};
  for (const Json& channel : stats["perChannel"]) columns.push_back(&channel);
  const std::int64_t channels = stats["channels"].get<std::int64_t>();
  std::cout << stats["file"].get<std::string>() << ": " << channels << (channels == 1 ? " channel, " : " channels, ")
            << stats["sampleRate"] << " Hz, " << stats["duration"].get<std::string>() << '\n';
  std::printf("  %-16s %12s", "", "overall");
  for (const Json& channel : stats["perChannel"]) {
    const std::string name = channel["labelName"] == "none" ? "" : " " + channel["labelName"].get<std::string>();
    std::printf(" %12s", ("ch" + std::to_string(channel["channel"].get<int>()) + name).c_str());
  }
  std::printf("\n");
  for (const Row& row : kRows) {
    std::printf("  %-16s", row.title);
    for (const Json* column : columns) std::printf(" %12s", number((*column)[row.field], row.format, row.none).c_str());
    std::printf("\n");
  }
  const Json& overall = stats["overall"];
  std::printf("  integrated loudness: %s LUFS\n  loudness range:      %s LU\n",
              number(overall["integratedLufs"], "%.1f", "-inf").c_str(),
              number(overall["loudnessRangeLu"], "%.1f", "-").c_str());
  std::fflush(stdout);
}

// Each part's measures, on the part's thread. Only the part's own frames count; the frames read before them
// prime the loudness state and the true-peak filter.
struct PartMeasures {
  FilePart part;
  SampleLevels levels;
  TruePeaks truePeaks;
  Loudness loudness;

  PartMeasures(const FilePart& p, std::int64_t channels, std::uint32_t sampleRate,
               const std::vector<std::uint32_t>& labels)
      : part(p), levels(channels), truePeaks(channels, sampleRate, p.countFrom - p.readFrom),
        loudness(channels, sampleRate, labels, p.countFrom) {}

  void add(std::int64_t firstFrame, const float* samples, std::int64_t frames, std::int64_t channels) {
    truePeaks.add(samples, frames);
    loudness.add(samples, frames);
    const std::int64_t skip = std::clamp<std::int64_t>(part.countFrom - firstFrame, 0, frames);
    levels.add(samples + skip * channels, frames - skip);
  }
};

Measured together(const std::vector<std::unique_ptr<PartMeasures>>& parts, std::int64_t channels) {
  SampleLevels levels(channels);
  std::vector<double> truePeaks(static_cast<std::size_t>(channels), 0.0);
  std::vector<const Loudness*> loudness;
  for (const auto& part : parts) {
    levels.merge(part->levels);
    for (std::size_t c = 0; c < truePeaks.size(); ++c) {
      truePeaks[c] = std::max(truePeaks[c], part->truePeaks.peaks()[c]);
    }
    loudness.push_back(&part->loudness);
  }
  Measured m{levels.channels(), levels.overall(), truePeaks, 0, Loudness::integrated(loudness), {}};
  m.overallTruePeak = *std::max_element(truePeaks.begin(), truePeaks.end());
  m.range = Loudness::range(loudness);
  return m;
}

// Blocks of the pass over the parts: a quarter of the single pass's, so that a ring of them a thread stays small.
constexpr std::int64_t kPartBlockSamples = kPassBlockSamples / 4;

// parts: how many parts to measure side by side; 0 for one a core.
int stats(const GlobalOptions& options, const std::string& argument, bool json, std::size_t parts) {
  const InputPath input(argument);
  HostSession session(options.pluginPath);
  OpenedFile file(session, input.path());
  if (!file.isOpen()) return openRefused(session, file.result(), input.path(), input.shown());
  const std::int64_t channels = file.channels();
  const std::uint32_t sampleRate = file.info().sampleRate;
  if (channels < 1 || file.frames() < 0 || sampleRate == 0) {
    throw std::runtime_error(input.shown() + ": the plug-in reported " + std::to_string(channels) + " channels at " +
                             std::to_string(sampleRate) + " Hz");
  }
  const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
  if (parts == 0) parts = partsForCores(file.frames(), sampleRate, channels, cores);
  std::vector<FilePart> cut = cutIntoParts(file.frames(), sampleRate, parts);
  if (cut.empty()) cut.push_back({});  // no frames: one part that measures nothing
  const std::vector<std::uint32_t> labels = channelLabels(file);
  std::vector<std::unique_ptr<PartMeasures>> measures;
  std::vector<FrameRange> ranges;
  // All made here, before the pass's threads start: every ebur128_init writes libebur128's shared tables.
  for (const FilePart& part : cut) {
    measures.push_back(std::make_unique<PartMeasures>(part, channels, sampleRate, labels));
    ranges.push_back({part.readFrom, part.end});
  }
  std::string failed;
  const std::int32_t result = passOverRanges(
      file, "stats", ranges, std::min<std::size_t>(cut.size(), cores), kPartBlockSamples,
      [&](std::size_t part, std::int64_t firstFrame, const float* samples, std::int64_t frames) {
        measures[part]->add(firstFrame, samples, frames, channels);
      },
      failed);
  if (result != 0) return exitCodeOf(result, "reading " + failed + " of", input.shown());

  const Json out = statsJson(argument, file, together(measures, channels));
  if (json) {
    std::cout << out.dump(-1, ' ', false, Json::error_handler_t::replace) << '\n';
  } else {
    printStatsText(out);
  }
  return kExitOk;
}

const CommandRegistration kStats{
    "stats", [](CLI::App& app, const GlobalOptions& options, int& exitCode) {
      auto* cmd = app.add_subcommand(
          "stats", "measure the levels of each channel and the EBU R128 loudness, in one pass over the samples");
      auto input = std::make_shared<std::string>();
      auto json = std::make_shared<bool>(false);
      auto parts = std::make_shared<std::size_t>(0);
      cmd->add_option("FILE", *input, "the file to measure; - reads standard input")->required();
      cmd->add_flag("--json", *json, "print one JSON object");
      // Unlisted: the parts the file is cut into (1: one pass on one thread), for the tests that hold a cut
      // file's values against one pass's.
      cmd->add_option("--parts", *parts)->check(CLI::Range(1, 64))->group("");
      cmd->footer(kExitCodesHelp);
      cmd->callback([&options, &exitCode, input, json, parts] { exitCode = stats(options, *input, *json, *parts); });
    }};

}  // namespace
}  // namespace varnhost
