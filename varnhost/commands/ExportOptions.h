#pragma once
// What encode, convert and tone share: the sample-type and large-file options, and how an export reports its
// outcome (exit codes of Command.h).
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "Command.h"
#include "host/ExportSession.h"
#include "host/ExportTarget.h"
#include "host/StandardStreams.h"

namespace varnhost {

struct ExportOptions {
  std::string sampleType;  // a name or a number; empty: not given
  std::string largeFile;   // "rf64", "chunks" or empty
};

// Adds --sample-type and --large-file (withLargeFile) to a command.
void addExportOptions(CLI::App& command, ExportOptions& options, bool withLargeFile);
// Applies what the user gave to the target; an unknown sample-type name is a UsageError.
void applyExportOptions(const ExportOptions& options, ExportTarget& target);


// Writes one block of frames [first, first + count) into the session; returns the plug-in's result.
using BlockWriter = std::function<std::int32_t(ExportSession& session, std::uint64_t first, std::uint64_t count)>;

// The whole export after the format is set: start, the blocks of framesPerBlock frames with a progress bar,
// finish, delivery to standard output for "-", and one line about the file (on standard output, or on
// standard error when the file went there). Returns the exit code; a refusal adds what the host knows of why.
int runExport(ExportSession& session, OutputPath& output, std::uint64_t frames, std::uint32_t sampleRate,
              const char* label, const BlockWriter& writeBlock);

}  // namespace varnhost
