// Exports through the built DLL onto what Windows has and Linux has not: UTF-16 names (beyond the BMP, lone
// surrogates), paths beyond MAX_PATH, a file another handle holds open, and the names of devices.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "host/VarnValues.h"
#include "tests/module/ExportFixture.h"

namespace varntest {
namespace {

namespace fs = std::filesystem;

using WindowsExport = ExportTest;

const std::vector<std::vector<std::int16_t>> kBlock = {{0x0102, 0x0304}, {0x0506, 0x0708}};

const Bytes kOldContent =
    WavBuilder().chunk("fmt ", fmtPayload(1, 1, 8000, 1, 8)).chunk("data", filled(999, 0x80)).bytes();

std::set<std::wstring> namesIn(const fs::path& folder) {
  std::set<std::wstring> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename().wstring());
  return names;
}

// The folder's names as the system lists them, unit for unit.
std::set<std::u16string> systemNamesIn(const fs::path& folder) {
  std::set<std::u16string> names;
  WIN32_FIND_DATAW found{};
  const HANDLE search = ::FindFirstFileW((folder / L"*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return names;
  do {
    const std::wstring name = found.cFileName;
    if (name != L"." && name != L"..") names.insert(std::u16string(name.begin(), name.end()));
  } while (::FindNextFileW(search, &found));
  ::FindClose(search);
  return names;
}

class WindowsExportFiles : public WindowsExport {
 protected:
  // A whole export of kBlock to the path, given to the plug-in as this UTF-16 text.
  std::int32_t exportTo(const std::u16string& path) {
    varnhost::HostWriteStart request(path, &format, &log, &sink);
    if (const std::int32_t result = call(varnapi::kSelectorStartWriting, 0, &request); result != varnapi::kResultOk)
      return result;
    EXPECT_EQ(write(request.handle, 0, kBlock), varnapi::kResultOk);
    return finish(request.handle);
  }
  std::int64_t framesOf(const std::u16string& path) {
    varnhost::HostOpenFile open(path);
    if (call(varnapi::kSelectorOpenForReading, 0, &open) != varnapi::kResultOk) return -1;
    varnhost::HostFormat info;
    const std::int32_t result = call(varnapi::kSelectorGetFileInfo, open.handle, &info);
    call(varnapi::kSelectorCloseHandle, open.handle, nullptr);
    return result == varnapi::kResultOk ? info.duration : -1;
  }
};

// Wine keeps names on a Linux file system as UTF-8, which has no form for a lone surrogate: there the system
// refuses such a name, and the export must fail as a refusal, leaving nothing.
bool underWine() { return ::GetProcAddress(::GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr; }

TEST_F(WindowsExportFiles, NamesBeyondTheBmpAndLoneSurrogatesReachTheDiskUnitForUnit) {
  struct NameCase {
    std::u16string name;
    bool lone;
  };
  const std::vector<NameCase> names = {
      {u"\U0001F3B5 music.wav", false},  // a surrogate pair
      {u"\u00E9t\u00E9 \u4E2D.wav", false},
      {std::u16string(u"lone ") + char16_t(0xD834) + u" high.wav", true},
      {std::u16string(u"lone ") + char16_t(0xDD1E) + u" low.wav", true},
  };
  for (const NameCase& c : names) {
    SCOPED_TRACE(utf8(c.name));
    const ScratchDir folder;
    const std::u16string path = folder.dir().u16string() + u"\\" + c.name;
    sink.messages.clear();
    if (c.lone && underWine()) {
      EXPECT_EQ(exportTo(path), varnapi::kResultFailed);
      EXPECT_EQ(messages().rfind("Error 16 creating file ", 0), 0u) << messages();
      EXPECT_EQ(systemNamesIn(folder.dir()), std::set<std::u16string>{});
      continue;
    }
    ASSERT_EQ(exportTo(path), varnapi::kResultOk) << messages();
    EXPECT_EQ(systemNamesIn(folder.dir()), std::set<std::u16string>{c.name});
    EXPECT_EQ(framesOf(path), 2);
  }
}

TEST_F(WindowsExportFiles, PathsBeyondMaxPathAreWrittenAndReadThroughTheLongForm) {
  fs::path deep = scratch.dir();
  while (deep.wstring().size() < 300) deep /= std::wstring(40, L'd');
  ASSERT_TRUE(fs::create_directories(L"\\\\?\\" + fs::absolute(deep).wstring()));
  // Names of every length across one folder name's span, so that where MAX_PATH falls in the path does not
  // depend on the length of the scratch folder.
  std::set<std::u16string> names;
  for (std::size_t extra = 0; extra <= 41; ++extra) {
    const std::u16string name = std::u16string(extra, u'x') + u"long.wav";
    const std::u16string path = deep.u16string() + u"\\" + name;
    ASSERT_GT(path.size(), static_cast<std::size_t>(MAX_PATH));
    ASSERT_EQ(exportTo(path), varnapi::kResultOk) << messages();
    EXPECT_EQ(framesOf(path), 2);
    // Over the file, again: the replacement's temporary name is as long.
    ASSERT_EQ(exportTo(path), varnapi::kResultOk) << messages();
    EXPECT_EQ(framesOf(path), 2);
    names.insert(name);
  }
  EXPECT_EQ(systemNamesIn(L"\\\\?\\" + fs::absolute(deep).wstring()), names);
}

TEST_F(WindowsExportFiles, AFileAReaderHoldsOpenIsReplacedAndTheReaderKeepsTheOldBytes) {
  const fs::path path = scratch.path("held.wav");
  writeFile(path, kOldContent);
  // Held as readers usually hold a file, and open in the plug-in itself, as an editor saving over the file it
  // has open has it.
  const HANDLE reader =
      ::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(reader, INVALID_HANDLE_VALUE);
  varnhost::HostOpenFile open(path.u16string());
  ASSERT_EQ(call(varnapi::kSelectorOpenForReading, 0, &open), varnapi::kResultOk);

  ASSERT_EQ(exportTo(path.u16string()), varnapi::kResultOk) << messages();
  const Bytes exported = readFile(path);
  EXPECT_NE(exported, kOldContent);
  EXPECT_EQ(framesOf(path.u16string()), 2);

  Bytes old(kOldContent.size());
  DWORD got = 0;
  ASSERT_TRUE(::ReadFile(reader, old.data(), static_cast<DWORD>(old.size()), &got, nullptr));
  EXPECT_EQ(old, kOldContent) << "the reader still reads the file it opened";
  ::CloseHandle(reader);
  EXPECT_EQ(call(varnapi::kSelectorCloseHandle, open.handle, nullptr), varnapi::kResultOk);
  // The old file may keep a name while a reader holds it; once they are closed only the new file is there.
  EXPECT_EQ(namesIn(scratch.dir()), std::set<std::wstring>{L"held.wav"});
}

TEST_F(WindowsExportFiles, AFileLockedAgainstDeletionStaysAsItWasWhenTheExportCannotReplaceIt) {
  const fs::path path = scratch.path("locked.wav");
  writeFile(path, kOldContent);
  const HANDLE holder = ::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(holder, INVALID_HANDLE_VALUE);
  EXPECT_EQ(exportTo(path.u16string()), varnapi::kResultFailed);
  ::CloseHandle(holder);
  EXPECT_EQ(readFile(path), kOldContent);
  EXPECT_EQ(namesIn(scratch.dir()), std::set<std::wstring>{L"locked.wav"}) << "the temporary file went";
}

TEST_F(WindowsExportFiles, AReadOnlyFileIsRefusedAtStartAndLeftAsItIs) {
  const fs::path path = scratch.path("kept.wav");
  writeFile(path, kOldContent);
  ASSERT_TRUE(::SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_READONLY));
  varnhost::HostWriteStart request(path.u16string(), &format, &log, &sink);
  EXPECT_EQ(call(varnapi::kSelectorStartWriting, 0, &request), varnapi::kResultFailed);
  EXPECT_NE(messages().find("The file is read-only: it was left as it is."), std::string::npos) << messages();
  EXPECT_EQ(readFile(path), kOldContent);
  EXPECT_EQ(namesIn(scratch.dir()), std::set<std::wstring>{L"kept.wav"});
  ::SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
}

TEST_F(WindowsExportFiles, DeviceNamesFoldersAndNamesWindowsChangesAreRefusedWithCode16) {
  fs::create_directory(scratch.path("folder"));
  const std::u16string folder = scratch.dir().u16string() + u"\\";
  const std::vector<std::u16string> refused = {
      folder + u"CON",
      folder + u"nul",
      folder + u"NUL.wav",
      folder + u"COM1",
      folder + u"lpt9.wav",
      folder + u"CONOUT$",
      u"\\\\.\\NUL",
      u"\\\\.\\COM1",
      u"NUL",
      folder + u"folder",
      folder + u"bad<name.wav",
      folder + u"trailing.",
      folder + u"space ",
      folder + u"file.wav:stream",
  };
  const std::set<std::wstring> before = namesIn(scratch.dir());
  for (const std::u16string& path : refused) {
    SCOPED_TRACE(utf8(path));
    sink.messages.clear();
    varnhost::HostWriteStart request(path, &format, &log, &sink);
    EXPECT_EQ(call(varnapi::kSelectorStartWriting, 0, &request), varnapi::kResultFailed);
    EXPECT_EQ(request.handle, 0u);
    EXPECT_EQ(messages().rfind("Error 16 creating file ", 0), 0u) << messages();
    EXPECT_EQ(namesIn(scratch.dir()), before);
  }
}

TEST_F(WindowsExportFiles, OpeningADeviceForImportIsRefusedAtOnce) {
  // A console or a port would make the first read wait for input that never comes.
  for (const std::u16string path : {u"CON", u"CONIN$", u"NUL", u"\\\\.\\COM1", u"\\\\.\\NUL"}) {
    SCOPED_TRACE(utf8(path));
    varnhost::HostOpenFile open(path, &log, &sink);
    EXPECT_EQ(call(varnapi::kSelectorOpenForReading, 0, &open), varnapi::kResultFailed);
    EXPECT_EQ(open.handle, 0u);
  }
}

}  // namespace
}  // namespace varntest
