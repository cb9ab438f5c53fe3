#include "ExportOptions.h"

#include <algorithm>
#include <iostream>

#include "host/FileProblem.h"
#include "host/HostSampleCodec.h"
#include "host/Progress.h"

namespace varnhost {

void addExportOptions(CLI::App& command, ExportOptions& options, bool withLargeFile) {
  command.add_option("--sample-type", options.sampleType,
                     "u8 s16 s20 s24 s32 s64 f32 f64 legacy16 legacy24, or a sample type number");
  if (withLargeFile) {
    command.add_option("--large-file", options.largeFile, "how a file beyond 4 GiB is written")
        ->check(CLI::IsMember({"rf64", "chunks"}));
  }
}

void applyExportOptions(const ExportOptions& options, ExportTarget& target) {
  if (!options.sampleType.empty()) {
    const std::optional<std::int32_t> type = parseSampleType(options.sampleType);
    if (!type) {
      throw UsageError("unknown sample type '" + options.sampleType + "'; the sample types are " + namedSampleTypes());
    }
    target.chooseSampleType(*type);
  }
  if (!options.largeFile.empty()) {
    target.chooseLargeFileSupport(options.largeFile == "chunks" ? kLargeFileChunks : kLargeFileRF64);
  }
}

namespace {

// The plug-in's answer to a sample type it does not know.
constexpr std::int32_t kResultBadSampleType = -4;

void printExportSummary(std::ostream& out, const std::string& path, const ExportSession& session,
                        std::uint32_t sampleRate) {
  out << path << ": " << utf8(session.formatDescription().c_str()) << ", " << session.channels()
      << (session.channels() == 1 ? " channel, " : " channels, ") << sampleRate << " Hz, "
      << session.framesWritten() << " frames\n";
}

void explain(const std::optional<std::string>& problem) {
  if (problem) std::cerr << "varnhost: " << *problem << '\n';
}

int startRefused(std::int32_t result, const ExportSession& session, const OutputPath& output) {
  const int exitCode = exitCodeOf(result, "starting", output.shown());
  if (result == kResultBadSampleType) {
    std::cerr << "varnhost: the plug-in knows no sample type " << session.sampleType() << "; the sample types are "
              << namedSampleTypes() << '\n';
  } else {
    explain(writeProblem(output.path(), output.shown()));
  }
  return exitCode;
}

int writeRefused(std::int32_t result, const char* what, const OutputPath& output) {
  const int exitCode = exitCodeOf(result, what, output.shown());
  explain(writeStopped(output.path(), output.shown()));
  return exitCode;
}

}  // namespace

int runExport(ExportSession& session, OutputPath& output, std::uint64_t frames, std::uint32_t sampleRate,
              const char* label, const BlockWriter& writeBlock) {
  if (const std::int32_t result = session.start(); result != 0) return startRefused(result, session, output);
  Progress progress(label, frames);
  const std::uint64_t step = ExportSession::framesPerBlock(session.channels());
  for (std::uint64_t done = 0; done < frames;) {
    const std::uint64_t n = std::min(step, frames - done);
    if (const std::int32_t result = writeBlock(session, done, n); result != 0) {
      return writeRefused(result, "writing", output);
    }
    done += n;
    progress.update(done);
  }
  progress.finish();
  if (const std::int32_t result = session.finish(); result != 0) return writeRefused(result, "finishing", output);
  output.deliver();
  printExportSummary(output.toStandardOutput() ? std::cerr : std::cout, output.shown(), session, sampleRate);
  return kExitOk;
}

}  // namespace varnhost
