#include <windows.h>

#include <filesystem>

#include "host/PluginModule.h"
#include "tovcore/Text.h"

namespace varnhost {

namespace {

// UTF-8 text as Windows takes it.
std::wstring widened(const std::string& utf8) {
  const tovcore::UString text = tovcore::UTF8ToUTF16(utf8);
  return std::wstring(text.begin(), text.end());
}

}  // namespace

// A host on Windows loads the module by its full path and lets the loader look for the libraries it links
// (tovcore.dll, ...) in the module's own folder first, then in the system's: LOAD_LIBRARY_SEARCH_DLL_LOAD_DIR.
PluginModule::PluginModule(const std::string& path) : path_(path) {
  std::error_code ec;
  const std::filesystem::path full = std::filesystem::absolute(std::filesystem::path(widened(path)), ec);
  HMODULE module =
      ::LoadLibraryExW(full.c_str(), nullptr, LOAD_LIBRARY_SEARCH_DLL_LOAD_DIR | LOAD_LIBRARY_SEARCH_DEFAULT_DIRS);
  if (module == nullptr) {
    throw ModuleLoadError("cannot load plug-in: " + path + " (error " + std::to_string(::GetLastError()) + ")");
  }
  entry_ = reinterpret_cast<VarnInterfaceFn*>(reinterpret_cast<void*>(::GetProcAddress(module, kVarnInterfaceSymbol)));
  if (entry_ == nullptr) {
    ::FreeLibrary(module);
    throw ModuleLoadError("the module " + path + " exports no " + kVarnInterfaceSymbol);
  }
  handle_ = module;
}

PluginModule::~PluginModule() {
  if (handle_ != nullptr) ::FreeLibrary(static_cast<HMODULE>(handle_));
}

// Beside the program: Windows keeps a program's libraries in its own folder.
std::string PluginModule::defaultPath() {
  std::wstring name(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = ::GetModuleFileNameW(nullptr, name.data(), static_cast<DWORD>(name.size()));
    if (length == 0) return "VarnWav.varn";
    if (length < name.size()) {
      name.resize(length);
      break;
    }
    name.resize(name.size() * 2);
  }
  const std::u8string utf8 = (std::filesystem::path(name).parent_path() / L"VarnWav.varn").u8string();
  return std::string(utf8.begin(), utf8.end());
}

}  // namespace varnhost
