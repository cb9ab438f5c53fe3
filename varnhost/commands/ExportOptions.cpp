/*
 * Adds the options that exporting commands share, lays the user's choices over an export target,
 * and drives an export to its exit code. The target has to be settled first, because the session
 * is built from the format made out of it. runExport then takes prepared blocks from a
 * BlockPipeline on the calling thread, passes them to the session in order, closes the file and
 * only then delivers it. Each way out goes through ExportReport, apart from exceptions, which pass
 * to the caller.
 */
#include "ExportOptions.h"

#include "ExportReport.h"
#include "Interrupts.h"
#include "SettingsTextOption.h"
#include "host/HostSampleCodec.h"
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
  // Has no check of its own: a bad name is found in applyExportOptions, whose error lists the
  // valid ones.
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

// Later steps override earlier ones, so the settings text must come first: with a text that names
// one sample type and --sample-type f32, the export is f32.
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
  // The option's check admits only "rf64" and "chunks", so whatever is not "chunks" here is
  // "rf64". A command without --large-file leaves the string empty and the target untouched.
  if (!options.largeFile.empty()) {
    target.chooseLargeFileSupport(options.largeFile == "chunks" ? kMultipleDataChunks : kRF64Format);
  }
}

// Start, the blocks, finish, delivery, the line about the file; the reporting is ExportReport's.
int runExport(ExportSession& session, OutputPath& output, std::uint64_t frames, std::uint32_t sampleRate,
              const char* label, const ExportFeed& feed, bool durable) {
  // Created before the session starts and kept until return, so the watch spans the start, the
  // blocks and the delivery.
  const InterruptWatch interrupts;
  const ExportReport report(session, output, label);
  if (const std::int32_t result = session.start(); result != 0) return report.startRefused(result);
  // kUnknownFrames is the largest 64-bit value and would make a meaningless total, so the bar gets
  // 0 instead.
  Progress progress(label, frames != kUnknownFrames ? frames : 0);
  // The bar stays where the export stopped.
  const auto giveUp = [&] {
    progress.stop();
    session.abandon();
    return report.interrupted();
  };
  // Building the pipeline already starts work on the blocks, so it waits until the session has
  // started.
  BlockPipeline blocks(feed, frames, ExportSession::framesPerBlock(session.channels()), output.shown());
  std::uint64_t done = 0;
  while (const std::optional<PreparedBlock> prepared = blocks.next()) {
    // A stream whose length is an exact multiple of the block size ends with an empty block, which
    // has nothing to write.
    if (prepared->frames > 0) {
      if (const std::int32_t result = session.write(prepared->block); result != 0) {
        return report.writeRefused(result, "writing");
      }
    }
    done += prepared->frames;
    progress.update(done);
    if (report.stopRequested()) return giveUp();
  }
  blocks.finish();
  // Asked again because the loop may not have run at all, as with zero frames, and a signal may
  // arrive after its last test.
  if (report.stopRequested()) return giveUp();
  progress.finish();
  if (const std::int32_t result = session.finish(); result != 0) return report.writeRefused(result, "finishing");
  // Flushing comes after finish, which can still write to the file, and before delivery and the
  // success line.
  if (durable && !output.toStandardOutput()) flushToStableStorage(output.path(), output.shown());
  if (const Delivery delivery = output.deliver([] { return InterruptWatch::received() != 0; });
      delivery.outcome != Delivery::Outcome::kComplete) {
    return report.deliveryStopped(delivery);
  }
  return report.exported(sampleRate);
}

}  // namespace varnhost
