/*
 * Turns a command line into a command's run and its outcome into an exit code. CommandRegistration
 * objects fill a shared list; main sorts it, lets each entry set itself up on the CLI11 app, then
 * parses. What is thrown while parsing is caught in main and mapped to an exit code. The helpers
 * before main report a failed result in one form.
 */
#include <algorithm>
#include <iostream>

#include "BuildInfo.h"
#include "Command.h"
#include "Interrupts.h"
#include "StartUp.h"
#include "host/FileProblem.h"
#include "host/HostSession.h"
#include "host/PluginModule.h"
#include "host/StandardStreams.h"
#include "tovcore/Error.h"

namespace varnhost {

// The list is built on first use, so a registration made during static initialization finds it
// ready whatever order the files initialize in.
std::vector<RegisteredCommand>& registeredCommands() {
  static std::vector<RegisteredCommand> commands;
  return commands;
}

int exitCodeOf(std::int32_t result, const std::string& what, const std::string& path) {
  if (result == 0) return kExitOk;
  std::cerr << "varnhost: " << what << ' ' << path << " failed (result " << result << ")\n";
  return kExitRefused;
}

// Prints the reason only for a nonzero result, but shows the session's held messages either way;
// the line with the result number comes last.
int refusedWithReason(HostSession& session, std::int32_t result, const std::string& what, const std::string& shown,
                      const std::optional<std::string>& reason) {
  if (result != 0 && reason) std::cerr << "varnhost: " << *reason << '\n';
  session.showHeldMessages();
  return exitCodeOf(result, what, shown);
}

// readProblem runs before the result is looked at, so after a success its answer is simply
// dropped.
int openRefused(HostSession& session, std::int32_t result, const std::string& path, const std::string& shown) {
  return refusedWithReason(session, result, "opening", shown, readProblem(path, shown));
}

void refuseOutputOverInput(const std::string& input, const std::string& output) {
  if (!namesStandardStream(output) && namesSameFile(input, output)) {
    throw UsageError("the output would replace the input " + input);
  }
}

CommandRegistration::CommandRegistration(const char* name, CommandSetup setup) {
  registeredCommands().push_back({name, std::move(setup)});
}

namespace {

std::string commandNames(const std::vector<RegisteredCommand>& commands) {
  std::string names;
  for (const RegisteredCommand& command : commands) names += (names.empty() ? "" : ", ") + std::string(command.name);
  return names;
}

}  // namespace

}  // namespace varnhost

int main(int argc, char** argv) {
  using namespace varnhost;
  ignoreBrokenPipes();
  prepareStandardStreams();
  std::vector<std::string> arguments = commandLineArguments(argc, argv);
  // These pointers lead into the strings of arguments, which must stay unchanged until parsing is
  // done.
  std::vector<char*> utf8Argv;
  for (std::string& argument : arguments) utf8Argv.push_back(argument.data());
  CLI::App app{"varnhost: a command-line host for the VarnWav plug-in"};
  app.require_subcommand(1);
  // A name such as /tmp/x.wav is a file on every platform, never a Windows-style option (CLI11's default there).
  app.allow_windows_style_options(false);
  app.set_version_flag("--version", std::string("varnhost ") + kBuildVersion, "print varnhost's version and exit");
  GlobalOptions options;
  // Set before the option is added, because capture_default_str records the value of that moment
  // for the help text.
  options.pluginPath = PluginModule::defaultPath();
  app.add_option("--plugin", options.pluginPath, "the plug-in module to load")->capture_default_str();

  int exitCode = kExitOk;
  auto& commands = registeredCommands();
  // Registration order can depend on how the program was linked; sorting by name before setup
  // gives the help and commandNames a stable order.
  std::sort(commands.begin(), commands.end(),
            [](const RegisteredCommand& a, const RegisteredCommand& b) { return std::string(a.name) < b.name; });
  // Parsing has not filled options yet, so a setup must not act on their values here.
  for (const RegisteredCommand& command : commands) command.setup(app, options, exitCode);
  // Every command's help ends with its exit codes; a command with codes of its own sets its own footer.
  for (CLI::App* command : app.get_subcommands([](CLI::App*) { return true; })) {
    if (command->get_footer().empty()) command->footer(kExitCodesHelp);
  }
  app.footer(std::string(kExitCodesHelp) + " settings has codes of its own: see settings --help.");

  try {
    app.parse(static_cast<int>(utf8Argv.size()), utf8Argv.data());
  } catch (const CLI::CallForHelp& e) {
    // The help and version exceptions derive from ParseError, so their handlers must come before
    // it; exit prints the text and returns success.
    return app.exit(e);
  } catch (const CLI::CallForAllHelp& e) {
    return app.exit(e);
  } catch (const CLI::CallForVersion& e) {
    return app.exit(e);
  } catch (const CLI::RequiredError& e) {
    // No known command came: name the word that stood in its place, and the commands there are.
    if (!app.get_subcommands().empty()) {
      // A command was recognized, so something it requires is missing; exit prints the message,
      // and its own return code is dropped for kExitUsage.
      app.exit(e);
      return kExitUsage;
    }
    // With "varnhost foo", rest[0] is "foo" and is named as unknown; with nothing left over, or a
    // leading "--foo", the message says a command is required.
    const std::vector<std::string> rest = app.remaining();
    std::cerr << "varnhost: "
              << (rest.empty() || rest[0].starts_with('-') ? std::string("a command is required")
                                                           : "unknown command '" + rest[0] + "'")
              << "; the commands are: " << commandNames(commands) << "\nRun with --help for more information.\n";
    return kExitUsage;
  } catch (const CLI::ParseError& e) {
    app.exit(e);
    return kExitUsage;
  } catch (const UsageError& e) {
    std::cerr << "varnhost: " << e.what() << '\n';
    return kExitUsage;
  } catch (const ModuleLoadError& e) {
    std::cerr << "varnhost: " << e.what() << '\n';
    return kExitRefused;
  } catch (const OutputClosed& e) {
    // As a shell reports a command that a broken pipe ended, but with a word of what happened.
    std::cerr << "varnhost: " << e.what() << "; the rest was not sent\n";
    return kExitSignalBase + kBrokenPipeSignal;
  } catch (const tovcore::Error& e) {
    std::cerr << "varnhost: " << e.what() << '\n';
    return kExitRefused;
  } catch (const std::exception& e) {
    // Last, as a base class handler placed earlier would take the CLI11 errors too.
    std::cerr << "varnhost: " << e.what() << '\n';
    return kExitRefused;
  }
  return exitCode;
}
