#pragma once
// Each varnhost command lives in a file of its own under commands/ and registers itself here.
#include <CLI/CLI.hpp>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace varnhost {

struct GlobalOptions {
  std::string pluginPath;
};

// Exit codes: 0 done, 1 the plug-in refused or failed or a file could not be read or written, 2 a usage error;
// settings also 3 cancelled, 4 no terminal, 5 no display; an export stopped by signal n 128 + n; standard output
// closed by its reader 128 + SIGPIPE.
inline constexpr int kExitOk = 0;
inline constexpr int kExitRefused = 1;
inline constexpr int kExitUsage = 2;
inline constexpr int kExitCancelled = 3;
inline constexpr int kExitNoTerminal = 4;
inline constexpr int kExitNoDisplay = 5;
// An export stopped by a signal exits with this plus the signal's number, as a shell reports it.
inline constexpr int kExitSignalBase = 128;

// The exit codes as each command's help lists them.
inline constexpr const char* kExitCodesHelp =
    "Exit codes: 0 done; 1 the plug-in refused, or a file could not be read or written; 2 a usage error.";
// What the commands that export add: SIGINT, SIGTERM or SIGHUP closes the file unfinished; a reader of standard
// output that goes away ends it as a broken pipe does.
inline constexpr const char* kExportExitCodesHelp =
    "Exit codes: 0 done; 1 the plug-in refused, or a file could not be read or written; 2 a usage error; "
    "128 + the signal when SIGINT, SIGTERM or SIGHUP stopped the export (the file is closed unfinished, no "
    "temporary file stays); 141 (128 + SIGPIPE) when the reader of standard output closed it early.";

// A command adds its subcommand to the app; the callback it sets stores the command's exit code in `exitCode`.
using CommandSetup = std::function<void(CLI::App& app, const GlobalOptions& options, int& exitCode)>;

struct CommandRegistration {
  CommandRegistration(const char* name, CommandSetup setup);
};

struct RegisteredCommand {
  const char* name;
  CommandSetup setup;
};
std::vector<RegisteredCommand>& registeredCommands();

class HostSession;

// A plug-in result as an exit code, with a line of the host's own when the plug-in refused.
int exitCodeOf(std::int32_t result, const std::string& what, const std::string& path);
// The same for a call whose refusal the host can explain: its reason first (the path and what the system says
// of it), then the plug-in's messages of that call, then the line of exitCodeOf.
int refusedWithReason(HostSession& session, std::int32_t result, const std::string& what, const std::string& shown,
                      const std::optional<std::string>& reason);
// refusedWithReason for a file the plug-in did not open, with what the system says of the path where that
// explains it (a folder, a missing file, no permission, no descriptor left).
int openRefused(HostSession& session, std::int32_t result, const std::string& path, const std::string& shown);

// Thrown by a command for a usage error found after parsing (a bad sample type name, say).
struct UsageError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// A UsageError when the output names the input's file under any name (link, hard link, other spelling): the
// input would be destroyed before it is read. Standard output is never the input.
void refuseOutputOverInput(const std::string& input, const std::string& output);

}  // namespace varnhost
