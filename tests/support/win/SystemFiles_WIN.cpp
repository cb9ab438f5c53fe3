// What the tests ask of the system that differs per platform: the disk a file takes, a command.
#include <windows.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <random>
#include <sstream>

#include "TestFiles.h"

namespace varntest {

// The allocation size the file system reports (Wine passes the host's blocks on).
std::uint64_t allocatedBytes(const std::filesystem::path& path) {
  const HANDLE file =
      ::CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                    OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return 0;
  FILE_STANDARD_INFO info{};
  const bool known = ::GetFileInformationByHandleEx(file, FileStandardInfo, &info, sizeof info) != FALSE;
  ::CloseHandle(file);
  return known ? static_cast<std::uint64_t>(info.AllocationSize.QuadPart) : 0;
}

// The command runs in the command interpreter (cmd.exe).
CommandResult runCommand(const std::string& command) {
  CommandResult result;
  const std::string errFile =
      (std::filesystem::temp_directory_path() / ("varn-err-" + std::to_string(std::random_device{}()))).string();
  FILE* pipe = ::_popen((command + " 2>\"" + errFile + "\"").c_str(), "rb");
  if (pipe == nullptr) return result;
  std::array<char, 65536> buffer{};
  std::size_t n;
  while ((n = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0) result.out.append(buffer.data(), n);
  result.status = ::_pclose(pipe);
  {
    std::ifstream err(errFile);  // closed before the file goes: Windows removes no open file
    std::stringstream text;
    text << err.rdbuf();
    result.err = text.str();
  }
  std::error_code ec;
  std::filesystem::remove(errFile, ec);
  return result;
}

}  // namespace varntest
