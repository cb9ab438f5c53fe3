// The module on Linux. Its library entry is called by the ELF constructor and destructor of
// Common/Module/entry/ModuleEntry_LINUX.cpp, which only the module links.
#include <csignal>

#include "Common/Module/private/ModulePlatform.h"

namespace varn {

const char* const kModuleSourcePath = "Common/Module/private/linux/Module_LINUX.cpp";

void breakIntoDebugger() { std::raise(SIGTRAP); }

}  // namespace varn
