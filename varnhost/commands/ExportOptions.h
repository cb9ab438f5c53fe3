#pragma once
// What encode, convert and tone share: the sample-type and large-file options, and how an export reports its
// outcome (exit codes of Command.h).
#include <cstdint>
#include <optional>
#include <string>

#include "Command.h"
#include "ExportPipeline.h"
#include "host/ExportSession.h"
#include "host/ExportTarget.h"
#include "host/StandardStreams.h"

namespace varnhost {

struct ExportOptions {
  std::optional<std::string> settings;  // a settings text, as `settings` and `info` print it
  std::string sampleType;               // a name or a number; empty: not given
  std::string largeFile;                // "rf64", "chunks" or empty
  bool durable = false;                 // --durable: on stable storage before success is reported
};

// What a command exports when the user says nothing, for its help: "f32", say.
struct ExportDefaults {
  const char* sampleType;
  const char* largeFile;  // nullptr: the command has no --large-file
};

// Adds --settings, --sample-type, --large-file and --durable to a command.
void addExportOptions(CLI::App& command, ExportOptions& options, const ExportDefaults& defaults);
// Applies what the user gave to the target: the settings text first, as a host applies a stored text (with
// the format code that keeps its sample type), then --sample-type and --large-file over its entries. An
// unknown sample-type name is a UsageError.
void applyExportOptions(const ExportOptions& options, ExportTarget& target);

// The whole export after the format is set: start, the blocks with a progress bar, finish, delivery to
// standard output for "-", and one line about the file (on standard output, or on standard error when the file
// went there). frames may be kUnknownFrames. With `durable` a named file is flushed to stable storage before
// the line is printed. Returns the exit code; a refusal adds what the host knows of why.
// SIGINT or SIGTERM on the way closes the file unfinished (a new file keeps what was written, with true sizes;
// nothing goes to standard output) and exits with 128 + the signal.
int runExport(ExportSession& session, OutputPath& output, std::uint64_t frames, std::uint32_t sampleRate,
              const char* label, const ExportFeed& feed, bool durable);

}  // namespace varnhost
