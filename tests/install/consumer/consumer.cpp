// The smallest host: loads the installed module, asks it to describe itself with its version, stops it again,
// and prints the identity, the version and the file formats it offers. Built by the install tests with CMake
// (at C++14, which VarnWav::api raises to the standard its headers need) and with pkg-config.
#include <dlfcn.h>

#include <cstdio>
#include <string>
#include <varnwav/VarnRequests.h>
#include <varnwav/VarnSelectors.h>

namespace {

std::string narrow(const char16_t* text) {
  std::string out;
  for (; text != nullptr && *text != 0; ++text) out += *text < 0x80 ? static_cast<char>(*text) : '?';
  return out;
}

class Describe final : public varnapi::PlugInInfoRequest {
 public:
  void setInterfaceVersion(std::int32_t major, std::int32_t minor) override {
    std::printf("interface %d.%d\n", major, minor);
  }
  void setIdentity(const char* identifier, const char16_t* name) override {
    std::printf("identifier %s\nname %s\n", identifier, narrow(name).c_str());
  }
  void addImportFormat(const char16_t* name, std::int32_t, const varnapi::AsciiList& extensions,
                       std::int32_t) override {
    print("import", name, extensions);
  }
  void addExportFormat(const char16_t* name, std::int32_t, const varnapi::AsciiList& extensions,
                       std::int32_t) override {
    print("export", name, extensions);
  }
  void setModuleVersion(const char* version) override { std::printf("version %s\n", version); }

 private:
  static void print(const char* what, const char16_t* name, const varnapi::AsciiList& extensions) {
    std::printf("%s %s", what, narrow(name).c_str());
    for (const char* extension : extensions) std::printf(" %s", extension);
    std::printf("\n");
  }
};

}  // namespace

int main(int argc, char** argv) {
  const char* path = argc > 1 ? argv[1] : VARNWAV_MODULE_PATH;
  void* module = dlopen(path, RTLD_NOW | RTLD_LOCAL);
  if (module == nullptr) {
    std::fprintf(stderr, "consumer: %s\n", dlerror());
    return 1;
  }
  auto* entry = reinterpret_cast<VarnInterfaceFn*>(dlsym(module, kVarnInterfaceSymbol));
  if (entry == nullptr) {
    std::fprintf(stderr, "consumer: no %s in %s\n", kVarnInterfaceSymbol, path);
    return 1;
  }
  Describe request;
  const std::int32_t described = entry(varnapi::kSelectorDescribePlugIn, varnapi::kDescribeWithModuleVersion,
                                       varnapi::requestPointer<varnapi::PlugInInfoRequest>(&request));
  const std::int32_t stopped = entry(varnapi::kSelectorShutDown, 0, nullptr);
  std::printf("results %d %d\n", described, stopped);
  dlclose(module);
  return described == 0 && stopped == 0 ? 0 : 1;
}
