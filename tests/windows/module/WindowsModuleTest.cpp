// The built DLL as Windows loads it: its export table, its resource section (the layout and a VERSIONINFO of
// the build's version, read through tovui as the plug-in reads them), and what its detach releases.
#include <windows.h>
#undef FindResource  // windows.h names FindResourceW so; here it is OS_ResourceManager's

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "BuildInfo.h"
#include "ModuleFixture.h"
#include "TestFiles.h"
#include "WavBuilder.h"
#include "host/HostSession.h"
#include "host/VarnValues.h"
#include "tovui/Supplier.h"

namespace varntest {
namespace {

using WindowsModule = ModuleTest;

// The handle of a loaded DLL is the address its image is mapped at, so the offsets in its headers
// can be added to this byte pointer as they are.
const unsigned char* imageBase(void* module) { return static_cast<const unsigned char*>(module); }

// The names in the export directory of a loaded image.
std::vector<std::string> exportedNames(void* module, DWORD& functionCount) {
  const unsigned char* base = imageBase(module);
  const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
  EXPECT_EQ(dos->e_magic, IMAGE_DOS_SIGNATURE);
  const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS64*>(base + dos->e_lfanew);
  EXPECT_EQ(nt->OptionalHeader.Magic, IMAGE_NT_OPTIONAL_HDR64_MAGIC) << "a PE32+ image";
  const IMAGE_DATA_DIRECTORY& entry = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_EXPORT];
  functionCount = 0;
  // A zero address means the image has no export directory. Added to the base it would point back
  // at the DOS header, so the walk ends here with no names and a count of 0.
  if (entry.VirtualAddress == 0) return {};
  const auto* exports = reinterpret_cast<const IMAGE_EXPORT_DIRECTORY*>(base + entry.VirtualAddress);
  functionCount = exports->NumberOfFunctions;
  // The name table holds 32-bit offsets from the image base, each leading to a null-terminated
  // string.
  const auto* names = reinterpret_cast<const DWORD*>(base + exports->AddressOfNames);
  std::vector<std::string> out;
  for (DWORD i = 0; i < exports->NumberOfNames; ++i) out.emplace_back(reinterpret_cast<const char*>(base + names[i]));
  return out;
}

TEST_F(WindowsModule, ExportsVarnInterfaceAndNothingElse) {
  DWORD functions = 0;
  EXPECT_EQ(exportedNames(module.handle(), functions), std::vector<std::string>{"VarnInterface"});
  EXPECT_EQ(functions, 1u) << "no export by ordinal alone either";
}

TEST_F(WindowsModule, TheLayoutIsAResourceOfTheDllFoundInAnyLetterCase) {
  const tovui::OS_ResourceManager resources(module.handle());
  for (const auto& [type, name] : std::vector<std::pair<std::string, std::string>>{
           {"XML", "FORMATOPTIONS"}, {"xml", "formatoptions"}, {"Xml", "FormatOptions"}}) {
    const auto found = resources.FindResource(type, name);
    ASSERT_TRUE(found.has_value()) << type << " " << name;
    EXPECT_EQ(Bytes(found->begin(), found->end()),
              readFile(std::string(VARNWAV_SOURCE_DIR) + "/resources/FormatOptions.xml"));
    EXPECT_GE(reinterpret_cast<const unsigned char*>(found->data()), imageBase(module.handle()))
        << "read in place, from the mapped image";
  }
  // Near misses must find nothing. Win32 itself reads "#16" and "#1" as the numbers 16 and 1,
  // which would reach the version resource. The last type is built with its length, 5, so that the
  // null and the X after it stay in the string; cut at the null it would be "XML" and match.
  for (const auto& [type, name] :
       std::vector<std::pair<std::string, std::string>>{{"XML", "FormatOption"},
                                                        {"XML", "#1"},
                                                        {"#16", "#1"},
                                                        {"", ""},
                                                        {std::string("XML\0X", 5), "FormatOptions"}}) {
    EXPECT_FALSE(resources.FindResource(type, name).has_value()) << type << " " << name;
  }
}

TEST_F(WindowsModule, TheVersionIsARealVersionInfoOfTheBuildsVersion) {
  const HMODULE dll = static_cast<HMODULE>(module.handle());
  // Win32 takes the name before the type, the reverse of resources.FindResource above.
  EXPECT_NE(::FindResourceW(dll, MAKEINTRESOURCEW(VS_VERSION_INFO), MAKEINTRESOURCEW(16)), nullptr) << "RT_VERSION";
  wchar_t file[MAX_PATH];
  ASSERT_GT(::GetModuleFileNameW(dll, file, MAX_PATH), 0u);
  DWORD ignored = 0;
  // The size is 0 when the file has no readable version information, which leaves the vector empty
  // and stops the test at the next line.
  std::vector<unsigned char> info(::GetFileVersionInfoSizeW(file, &ignored));
  ASSERT_FALSE(info.empty());
  ASSERT_TRUE(::GetFileVersionInfoW(file, 0, static_cast<DWORD>(info.size()), info.data()));
  void* fixed = nullptr;
  UINT length = 0;
  // The root query yields a pointer into info, not a copy, so info has to outlive version.
  ASSERT_TRUE(::VerQueryValueW(info.data(), L"\\", &fixed, &length));
  const auto* version = static_cast<const VS_FIXEDFILEINFO*>(fixed);
  // Each DWORD packs two 16-bit numbers, high word first: 0x00010002 and 0x00030000 give "1.2.3".
  // The fourth number, the low word of the second DWORD, is left out.
  const std::string numbers = std::to_string(HIWORD(version->dwProductVersionMS)) + "." +
                              std::to_string(LOWORD(version->dwProductVersionMS)) + "." +
                              std::to_string(HIWORD(version->dwProductVersionLS));
  EXPECT_EQ(numbers, varnhost::kBuildVersion);
  EXPECT_EQ(version->dwFileType, static_cast<DWORD>(VFT_DLL));

  EXPECT_EQ(tovui::OS_ResourceManager(module.handle()).ModuleVersion(), std::string(varnhost::kBuildVersion));
}

TEST(WindowsModuleLoad, DescribeShowsTheVersionOfTheDll) {
  const varnhost::HostSession session(VARNWAV_MODULE_PATH, false);
  EXPECT_EQ(session.moduleVersion(), std::string(varnhost::kBuildVersion));
}

TEST(WindowsModuleLoad, UnloadingReleasesADrawingSupplierStillHeld) {
  {
    const varnhost::PluginModule loaded(VARNWAV_MODULE_PATH);
    varnhost::HostPlugInInfo info;
    ASSERT_EQ(loaded.call(varnapi::kSelectorDescribePlugIn, 0, &info), 0);
    EXPECT_EQ(tovui::scriber::SupplierInterface::LiveCount(), 1) << "selector 0 makes the supplier";
    // No selector 2: the module is unloaded started.
  }
  // GetModuleHandleW adds no reference, so asking does not keep the module loaded. It returns null
  // only once the last reference is gone, which the end of the block above must have brought
  // about.
  EXPECT_EQ(::GetModuleHandleW(L"VarnWav.varn"), nullptr) << "the module was unloaded";
  EXPECT_EQ(tovui::scriber::SupplierInterface::LiveCount(), 0);
}

}  // namespace
}  // namespace varntest
