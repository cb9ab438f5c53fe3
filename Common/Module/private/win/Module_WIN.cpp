// The module on Windows: the loader calls DllMain with the module's instance handle on process attach and
// detach (and on thread attach and detach, which change nothing). The static clean-up that runs after
// DllMain's detach releases a drawing supplier still held.
#include <windows.h>

#include "Common/Module/Module.h"
#include "Common/Module/private/ModulePlatform.h"

namespace varn {

const char* const kModuleSourcePath = "Common/Module/private/win/Module_WIN.cpp";

void breakIntoDebugger() { ::DebugBreak(); }

}  // namespace varn

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved) {
  return varn::LibraryMain(instance, reason, reserved) ? TRUE : FALSE;
}
