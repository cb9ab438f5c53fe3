#pragma once
// Scratch files for one test: a fresh folder under the build tree, removed when the test passes.
#include <cstdint>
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

}  // namespace varntest
