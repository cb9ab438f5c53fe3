/*
 * Loads a plug-in module with dlopen, looks up its one entry function and keeps the module loaded
 * until the object is destroyed, so the entry must not be called after that.
 */
#include "host/PluginModule.h"

#include "BuildInfo.h"

#include <dlfcn.h>
#include <filesystem>
#include <unistd.h>

namespace varnhost {

PluginModule::PluginModule(const std::string& path) : path_(path) {
  handle_ = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle_ == nullptr) throw ModuleLoadError(std::string("cannot load plug-in: ") + dlerror());
  entry_ = reinterpret_cast<VarnInterfaceFn*>(dlsym(handle_, kVarnInterfaceSymbol));
  if (entry_ == nullptr) {
    // A constructor that throws gets no destructor call, so the module is closed here.
    dlclose(handle_);
    throw ModuleLoadError("the module " + path + " exports no " + kVarnInterfaceSymbol);
  }
}

PluginModule::~PluginModule() {
  if (handle_ != nullptr) dlclose(handle_);
}

std::string PluginModule::defaultPath() {
  std::error_code ec;
  const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) return "VarnWav.varn";
  return (exe.parent_path().parent_path() / kLibrarySubdir / "VarnWav.varn").string();
}

}  // namespace varnhost
