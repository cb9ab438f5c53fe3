// The spool folders of standard streams in %TEMP%, as Windows keeps them: a folder of its own for each stream,
// removed with it, and one that a process that is gone left behind removed by the next.
#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "host/StandardStreams.h"

namespace {

std::filesystem::path temporaryFolder() {
  wchar_t path[MAX_PATH + 1];
  const DWORD length = ::GetTempPathW(MAX_PATH + 1, path);
  return std::filesystem::path(std::wstring(path, length));
}

std::vector<std::filesystem::path> spoolsOf(DWORD process) {
  const std::wstring prefix = L"varnhost-" + std::to_wstring(process) + L"-";
  std::vector<std::filesystem::path> found;
  for (const auto& entry : std::filesystem::directory_iterator(temporaryFolder())) {
    if (entry.path().filename().wstring().starts_with(prefix)) found.push_back(entry.path());
  }
  return found;
}

TEST(SpoolFolders, OutputsSpoolInAFolderOfTheirOwnThatGoesWithThem) {
  {
    varnhost::OutputPath output("-");
    ASSERT_EQ(spoolsOf(::GetCurrentProcessId()).size(), 1u);
    EXPECT_EQ(std::filesystem::path(output.path()).parent_path(), spoolsOf(::GetCurrentProcessId())[0]);
    EXPECT_FALSE(std::filesystem::exists(output.path())) << "the plug-in makes the file";
  }
  EXPECT_TRUE(spoolsOf(::GetCurrentProcessId()).empty());
}

TEST(SpoolFolders, AFolderThatAProcessNowGoneLeftIsRemovedByTheNextSpool) {
  // Process numbers are multiples of four and far below this one: no process has it.
  constexpr DWORD kGone = 0x7FFFFFF0;
  const std::filesystem::path stale = temporaryFolder() / ("varnhost-" + std::to_string(kGone) + "-abcdef");
  std::filesystem::create_directories(stale);
  { std::ofstream(stale / "stdout.wav") << "RIFF"; }
  // Not a spool of ours by its name: kept.
  const std::filesystem::path other = temporaryFolder() / ("varnhost-" + std::to_string(kGone) + "-short");
  std::filesystem::create_directories(other);
  {
    const varnhost::OutputPath output("-");
    EXPECT_FALSE(std::filesystem::exists(stale));
    EXPECT_TRUE(std::filesystem::exists(other));
  }
  std::filesystem::remove_all(other);
}

}  // namespace
