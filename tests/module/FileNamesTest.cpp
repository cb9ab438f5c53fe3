// File names as the host spells them in UTF-16, made from the bytes a Linux name holds: every name reaches the
// disk as the same bytes, whether or not they are UTF-8, and never lands on another file's name.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "ExportFixture.h"
#include "host/VarnValues.h"
#include "tovcore/Text.h"

namespace varntest {
namespace {

namespace fs = std::filesystem;

using FileNames = ExportTest;

// The host's UTF-16 for a name given as bytes, as varnhost makes it from its command line.
std::u16string hostText(const fs::path& path) { return tovcore::UTF8ToUTF16(path.native()); }

struct NameCase {
  const char* what;
  std::string name;
  std::string neighbour;  // a file the export must leave alone ("" none)
};

TEST_F(FileNames, AnExportIsWrittenUnderExactlyTheBytesOfItsName) {
  fs::create_directory(scratch.path("sub"));
  // clang-format off
  const std::vector<NameCase> cases = {
      {"a stray byte beside the name of U+FFFD", "o\xff.wav", "o\xef\xbf\xbd.wav"},
      {"an overlong slash", "sub\xc0\xafx.wav", ""},
      {"an encoded surrogate", "\xed\xa0\x80.wav", "\xef\xbf\xbd.wav"},
      {"well-formed UTF-8", "caf\xc3\xa9.wav", ""},
  };
  // clang-format on
  for (const NameCase& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path path = scratch.path(c.name);
    if (!c.neighbour.empty()) writeFile(scratch.path(c.neighbour), {'k', 'e', 'e', 'p'});
    varnhost::HostWriteStart request(hostText(path), &format, &log, &sink);
    ASSERT_EQ(call(varnapi::kSelectorStartWriting, 0, &request), varnapi::kResultOk) << messages();
    ASSERT_EQ(write(request.handle, 0, std::vector<std::vector<std::int16_t>>{{1, 2}, {3, 4}}), varnapi::kResultOk);
    ASSERT_EQ(finish(request.handle), varnapi::kResultOk) << messages();
    ASSERT_TRUE(fs::is_regular_file(path));
    EXPECT_EQ(idAt(readFile(path), 0), "RIFF");
    if (!c.neighbour.empty()) {
      EXPECT_EQ(readFile(scratch.path(c.neighbour)), (Bytes{'k', 'e', 'e', 'p'}));
    }
  }
  EXPECT_TRUE(fs::is_empty(scratch.path("sub"))) << "nothing went into sub/";
}

TEST_F(FileNames, AFileWhoseNameIsNoUtf8Opens) {
  const fs::path path = scratch.path("r\xff.wav");
  WavBuilder().chunk("fmt ", fmtPayload(1, 1, 8000, 2, 16)).chunk("data", filled(10, 0)).write(path);
  varnhost::HostOpenFile open(hostText(path));
  ASSERT_EQ(call(varnapi::kSelectorOpenForReading, 0, &open), varnapi::kResultOk);
  varnhost::HostFormat info;
  EXPECT_EQ(call(varnapi::kSelectorGetFileInfo, open.handle, &info), varnapi::kResultOk);
  EXPECT_EQ(info.duration, 5);
  EXPECT_EQ(call(varnapi::kSelectorCloseHandle, open.handle, nullptr), varnapi::kResultOk);
}

}  // namespace
}  // namespace varntest
