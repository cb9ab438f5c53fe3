// Resources live in the module's resource section, compiled by windres from resources/VarnWav.rc.in: the
// dialog layout as a resource of type "XML", the version as a VERSIONINFO. The system finds and maps them.
#include <windows.h>

#include <cstdio>
#include <vector>

#include "ModuleResources.h"

namespace tovui::detail {

namespace {

HMODULE moduleOf(ModuleHandle module) { return static_cast<HMODULE>(module); }

// A resource type or name given as text. FindResourceW takes "#N" for a number and stops at a NUL, so text of
// that kind would name another resource: it names none.
std::optional<std::wstring> resourceText(std::string_view text) {
  if (text.empty() || text.front() == '#') return std::nullopt;
  std::wstring wide;
  for (const char c : text) {
    if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) > 0x7E) return std::nullopt;
    wide.push_back(static_cast<wchar_t>(c));
  }
  return wide;
}

std::wstring moduleFileName(HMODULE module) {
  std::wstring name(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = ::GetModuleFileNameW(module, name.data(), static_cast<DWORD>(name.size()));
    if (length == 0) return {};
    if (length < name.size()) {
      name.resize(length);
      return name;
    }
    name.resize(name.size() * 2);
  }
}

}  // namespace

std::optional<std::string_view> findModuleResource(ModuleHandle module, std::string_view type, std::string_view name) {
  const std::optional<std::wstring> wideType = resourceText(type);
  const std::optional<std::wstring> wideName = resourceText(name);
  if (!wideType || !wideName) return std::nullopt;
  // String names and types are compared without regard to letter case.
  const HRSRC found = ::FindResourceW(moduleOf(module), wideName->c_str(), wideType->c_str());
  if (found == nullptr) return std::nullopt;
  const HGLOBAL loaded = ::LoadResource(moduleOf(module), found);
  const void* bytes = loaded != nullptr ? ::LockResource(loaded) : nullptr;
  if (bytes == nullptr) return std::nullopt;
  return std::string_view(static_cast<const char*>(bytes), ::SizeofResource(moduleOf(module), found));
}

// The ProductVersion text of the module's VERSIONINFO, in the first language it lists.
std::optional<std::string> moduleVersion(ModuleHandle module) {
  const std::wstring file = moduleFileName(moduleOf(module));
  if (file.empty()) return std::nullopt;
  DWORD ignored = 0;
  const DWORD size = ::GetFileVersionInfoSizeW(file.c_str(), &ignored);
  if (size == 0) return std::nullopt;
  std::vector<unsigned char> info(size);
  if (!::GetFileVersionInfoW(file.c_str(), 0, size, info.data())) return std::nullopt;
  struct Translation {
    WORD language;
    WORD codePage;
  };
  void* found = nullptr;
  UINT length = 0;
  if (!::VerQueryValueW(info.data(), L"\\VarFileInfo\\Translation", &found, &length) || length < sizeof(Translation)) {
    return std::nullopt;
  }
  const auto* translation = static_cast<const Translation*>(found);
  wchar_t query[64];
  std::swprintf(query, 64, L"\\StringFileInfo\\%04x%04x\\ProductVersion", translation->language, translation->codePage);
  if (!::VerQueryValueW(info.data(), query, &found, &length) || length == 0) return std::nullopt;
  std::string version;
  for (const wchar_t* c = static_cast<const wchar_t*>(found); *c != L'\0' && length > 0; ++c, --length) {
    version.push_back(static_cast<char>(*c));
  }
  return version;
}

}  // namespace tovui::detail
