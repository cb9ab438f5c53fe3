#pragma once
// Scratch files for one test: a fresh folder under the build tree, removed when the test passes.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace varntest {

class ScratchDir {
 public:
  ScratchDir();
  ~ScratchDir();
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;

  std::filesystem::path path(const std::string& name) const { return dir_ / name; }
  const std::filesystem::path& dir() const { return dir_; }

 private:
  std::filesystem::path dir_;
};

void writeFile(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes);
std::vector<std::uint8_t> readFile(const std::filesystem::path& path);
// Bytes the file really occupies on disk (holes excluded).
std::uint64_t allocatedBytes(const std::filesystem::path& path);

// Runs a shell command; returns its exit status and standard output (standard error goes to `err` if given).
struct CommandResult {
  int status = -1;
  std::string out;
  std::string err;
};
CommandResult runCommand(const std::string& command);
// Fails the test loudly when a tool the test needs is missing (`make deps` installs it).
void requireTool(const std::string& tool);
std::string shellQuote(const std::string& text);
#ifdef VARNHOST_PATH
// The varnhost a suite runs: VARNHOST_COMMAND from the environment when it is set (`make windows-check` runs
// the CLI suites so, against varnhost.exe under Wine: words without quoting, split by the shell), else the
// one this build made. As shell text, and as the value of a shell variable that `$V` expands to the command.
inline const char* varnhostCommandFromEnvironment() {
  const char* command = std::getenv("VARNHOST_COMMAND");
  return command != nullptr && *command != '\0' ? command : nullptr;
}
inline std::string varnhostCommand() {
  const char* command = varnhostCommandFromEnvironment();
  return command != nullptr ? std::string(command) : shellQuote(VARNHOST_PATH);
}
inline std::string varnhostVariable() {
  const char* command = varnhostCommandFromEnvironment();
  return shellQuote(command != nullptr ? command : VARNHOST_PATH);
}
#endif

}  // namespace varntest
