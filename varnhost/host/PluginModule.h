#pragma once
// The plug-in module loaded the way a host loads it: dlopen with every symbol bound at once on Linux
// (linux/PluginModule_LINUX.cpp), LoadLibraryExW on Windows (win/PluginModule_WIN.cpp).
#include <cstdint>
#include <stdexcept>
#include <string>

#include "VarnRequests.h"

namespace varnhost {

class PluginModule {
 public:
  explicit PluginModule(const std::string& path);
  ~PluginModule();
  PluginModule(const PluginModule&) = delete;
  PluginModule& operator=(const PluginModule&) = delete;

  std::int32_t call(std::uint32_t selector, std::uint64_t parameter, void* request) const {
    return entry_(selector, parameter, request);
  }
  const std::string& path() const { return path_; }
  void* handle() const { return handle_; }

  // The module shipped with this program (../lib/varnwav/VarnWav.varn from the executable's folder on Linux,
  // beside it on Windows).
  static std::string defaultPath();

 private:
  std::string path_;
  void* handle_ = nullptr;
  VarnInterfaceFn* entry_ = nullptr;
};

struct ModuleLoadError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

}  // namespace varnhost
