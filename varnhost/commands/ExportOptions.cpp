#include "ExportOptions.h"

#include <algorithm>
#include <array>
#include <csignal>
#include <future>
#include <iostream>
#include <memory>
#include <stdexcept>

#include "Interrupts.h"
#include "SettingsTextOption.h"
#include "host/FileProblem.h"
#include "host/HostSampleCodec.h"
#include "host/JobThread.h"
#include "host/Progress.h"
#include "host/StableStorage.h"

namespace varnhost {

void addExportOptions(CLI::App& command, ExportOptions& options, const ExportDefaults& defaults) {
  command.footer(kExportExitCodesHelp);
  command
      .add_option("--settings", options.settings,
                  "a settings text as settings and info print it, e.g. \"LargeFileSupport:0:1;SampleType:0:20;\"; "
                  "--sample-type and --large-file change its entries; a text the plug-in would read otherwise "
                  "(an unknown key, a malformed entry, a type it does not offer) is refused")
      ->check(settingsTextAsTyped());
  command.add_option("--sample-type", options.sampleType,
                     sampleTypeNames() + ", or a sample type number (default: " + defaults.sampleType + ")");
  if (defaults.largeFile != nullptr) {
    command
        .add_option("--large-file", options.largeFile,
                    std::string("how a file beyond 4 GiB is written (default: ") + defaults.largeFile + ")")
        ->check(CLI::IsMember({"rf64", "chunks"}));
  }
  command.add_flag("--durable", options.durable,
                   "flush the new file and its folder to stable storage before reporting success (a file that "
                   "is replaced always is)");
}

void applyExportOptions(const ExportOptions& options, ExportTarget& target) {
  if (options.settings) {
    target.settingsText = utf16(*options.settings);
    target.keepSettingsSampleType();
  }
  if (!options.sampleType.empty()) {
    const std::optional<std::int32_t> type = parseSampleType(options.sampleType);
    if (!type) {
      throw UsageError("unknown sample type '" + options.sampleType + "'; the sample types are " + namedSampleTypes());
    }
    target.chooseSampleType(*type);
  }
  if (!options.largeFile.empty()) {
    target.chooseLargeFileSupport(options.largeFile == "chunks" ? kMultipleDataChunks : kRF64Format);
  }
}

namespace {

void printExportSummary(std::ostream& out, const std::string& path, const ExportSession& session,
                        std::uint32_t sampleRate) {
  out << path << ": " << utf8(session.formatDescription().c_str()) << ", " << session.channels()
      << (session.channels() == 1 ? " channel, " : " channels, ") << sampleRate << " Hz, " << session.framesWritten()
      << " frames\n";
}

// The host's reason leads, the plug-in's general text follows it.
int startRefused(std::int32_t result, ExportSession& session, const OutputPath& output) {
  const std::optional<std::string> reason = result == varnapi::kResultBadSampleType
                                                ? "the plug-in knows no sample type " +
                                                      std::to_string(session.sampleType()) + "; the sample types are " +
                                                      namedSampleTypes()
                                                : writeProblem(output.path(), output.writtenShown());
  return refusedWithReason(session.host(), result, "starting", output.shown(), reason);
}

int writeRefused(std::int32_t result, const char* what, ExportSession& session, const OutputPath& output) {
  const std::optional<std::string> reason =
      writeStopped(output.path(), output.writtenShown(), session.expectedFileBytes());
  return refusedWithReason(session.host(), result, what, output.shown(), reason);
}

// SIGINT, SIGTERM or SIGHUP, or standard output's reader gone: the file is closed unfinished, keeping what was
// written (a replacement leaves the old file as it was), and nothing is delivered to standard output. The bar
// stays where the export stopped.
int interrupted(ExportSession& session, const OutputPath& output, const char* label, Progress& progress) {
  progress.stop();
  session.abandon();
  const int signal = InterruptWatch::received();
  if (signal == 0) {
    std::cerr << "varnhost: " << label << ": " << output.shown()
              << " was closed by its reader before anything was sent; the export was given up\n";
    return kExitSignalBase + SIGPIPE;
  }
  std::cerr << "varnhost: " << label << " interrupted by " << signalName(signal) << "; ";
  if (output.toStandardOutput()) {
    std::cerr << "nothing reached " << output.shown() << '\n';
  } else {
    std::cerr << output.shown() << " closed unfinished with " << session.framesWritten() << " frames\n";
  }
  return kExitSignalBase + signal;
}

// The finished file did not all reach standard output: a signal, or a reader that went away.
int deliveryStopped(const Delivery& delivery, const OutputPath& output, const char* label) {
  const std::string sent = std::to_string(delivery.sent) + " of " + std::to_string(delivery.total) + " bytes";
  if (delivery.outcome == Delivery::Outcome::kReaderClosed) {
    std::cerr << "varnhost: " << label << ": " << output.shown() << " was closed by its reader after " << sent
              << "; the rest was not sent\n";
    return kExitSignalBase + SIGPIPE;
  }
  const int signal = InterruptWatch::received();
  std::cerr << "varnhost: " << label << " interrupted by " << signalName(signal) << "; " << sent << " reached "
            << output.shown() << ", the rest was not sent\n";
  return kExitSignalBase + signal;
}

bool stopRequested(const OutputPath& output) { return InterruptWatch::received() != 0 || output.readerGone(); }

}  // namespace

int runExport(ExportSession& session, OutputPath& output, std::uint64_t frames, std::uint32_t sampleRate,
              const char* label, const ExportFeed& feed, bool durable) {
  const InterruptWatch interrupts;
  if (const std::int32_t result = session.start(); result != 0) return startRefused(result, session, output);
  const bool known = frames != kUnknownFrames;
  const std::uint64_t step = ExportSession::framesPerBlock(session.channels());
  const auto blockExists = [&](std::uint64_t index) { return !known || index < (frames + step - 1) / step; };
  std::array<ExportSession::Block, kExportSlots> blocks;
  std::array<std::future<std::uint64_t>, kExportSlots> prepared;
  // Declared after the blocks, so that every job has finished before a block goes.
  JobThread preparer(kExportSlots - 1);

  const auto schedule = [&](std::uint64_t index) {
    const std::size_t slot = index % kExportSlots;
    const std::uint64_t first = index * step;
    const std::uint64_t count = known ? std::min(step, frames - first) : step;
    if (feed.fetch) feed.fetch(slot, first, count);
    auto promise = std::make_shared<std::promise<std::uint64_t>>();
    prepared[slot] = promise->get_future();
    preparer.give([&feed, &blocks, promise, slot, first, count] {
      try {
        promise->set_value(feed.prepare(blocks[slot], slot, first, count));
      } catch (...) {
        promise->set_exception(std::current_exception());
      }
    });
  };

  Progress progress(label, known ? frames : 0);
  std::uint64_t next = 0;
  for (; next + 1 < kExportSlots && blockExists(next); ++next) schedule(next);
  for (std::uint64_t index = 0, done = 0; blockExists(index); ++index) {
    const std::size_t slot = index % kExportSlots;
    const std::uint64_t n = prepared[slot].get();
    const std::uint64_t wanted = known ? std::min(step, frames - done) : step;
    if (known && n != wanted) throw std::runtime_error("the input of " + output.shown() + " ended early");
    // The slot of the block before this one is free: its block is written.
    if (n == wanted && blockExists(next)) schedule(next++);
    if (n > 0) {
      if (const std::int32_t result = session.write(blocks[slot]); result != 0) {
        return writeRefused(result, "writing", session, output);
      }
    }
    done += n;
    progress.update(done);
    if (stopRequested(output)) return interrupted(session, output, label, progress);
    if (n < wanted) break;
  }
  preparer.finish();
  if (stopRequested(output)) return interrupted(session, output, label, progress);
  progress.finish();
  if (const std::int32_t result = session.finish(); result != 0) {
    return writeRefused(result, "finishing", session, output);
  }
  if (durable && !output.toStandardOutput()) flushToStableStorage(output.path(), output.shown());
  if (const Delivery delivery = output.deliver([] { return InterruptWatch::received() != 0; });
      delivery.outcome != Delivery::Outcome::kComplete) {
    return deliveryStopped(delivery, output, label);
  }
  printExportSummary(output.toStandardOutput() ? std::cerr : std::cout, output.shown(), session, sampleRate);
  if (const std::uint64_t clipped = session.clippedSamples(); clipped > 0) {
    std::cerr << "varnhost: warning: " << clipped << (clipped == 1 ? " sample" : " samples")
              << " beyond full scale clipped to " << sampleTypeName(session.sampleType()) << '\n';
  }
  return kExitOk;
}

}  // namespace varnhost
