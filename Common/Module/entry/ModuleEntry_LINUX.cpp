// The library entry as the Linux loader runs it: an ELF constructor and destructor stand where another
// platform's runtime would call the entry with attach and detach.
#include <dlfcn.h>

#include "Common/Module/Module.h"

namespace {

tovui::ModuleHandle ownHandle() {
  Dl_info info{};
  if (dladdr(reinterpret_cast<void*>(&ownHandle), &info) == 0 || info.dli_fname == nullptr) return nullptr;
  // RTLD_NOLOAD only looks the module up; the extra reference is dropped again at once, the handle stays valid
  // for as long as the module is loaded.
  void* handle = dlopen(info.dli_fname, RTLD_NOW | RTLD_NOLOAD);
  if (handle != nullptr) dlclose(handle);
  return handle;
}

tovui::ModuleHandle sEntryHandle = nullptr;

__attribute__((constructor)) void moduleAttach() {
  sEntryHandle = ownHandle();
  varn::LibraryMain(sEntryHandle, varn::kProcessAttach, nullptr);
}

__attribute__((destructor)) void moduleDetach() { varn::LibraryMain(sEntryHandle, varn::kProcessDetach, nullptr); }

}  // namespace
