// What the tests ask of the system that differs per platform: the disk a file takes, a shell command.
#include <sys/stat.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <random>
#include <sstream>

#include "TestFiles.h"

namespace varntest {

std::uint64_t allocatedBytes(const std::filesystem::path& path) {
  struct stat st {};
  // A file that cannot be examined counts as 0 bytes, the same as one that is all hole.
  if (::stat(path.c_str(), &st) != 0) return 0;
  // st_blocks counts units of 512 bytes, whatever the block size of the file system.
  return static_cast<std::uint64_t>(st.st_blocks) * 512;
}

CommandResult runCommand(const std::string& command) {
  CommandResult result;
  const std::string errFile =
      (std::filesystem::temp_directory_path() / ("varn-err-" + std::to_string(std::random_device{}()))).string();
  // The pipe carries standard output only, so standard error goes through a file.
  FILE* pipe = ::popen((command + " 2>" + shellQuote(errFile)).c_str(), "r");
  if (pipe == nullptr) return result;
  std::array<char, 65536> buffer{};
  std::size_t n;
  while ((n = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0) result.out.append(buffer.data(), n);
  // Waits for the shell to end, so the error file is complete when it is read below.
  const int status = ::pclose(pipe);
  // A shell ended by a signal has no exit status and gives -1, as does a pipe that could not be
  // opened.
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  std::ifstream err(errFile);
  std::stringstream text;
  text << err.rdbuf();
  result.err = text.str();
  std::filesystem::remove(errFile);
  return result;
}

}  // namespace varntest
