#pragma once
// What the module's lifetime needs of the platform it runs on; linux/Module_LINUX.cpp and win/Module_WIN.cpp
// give it, and each holds that platform's library entry.

namespace varn {

// The source file a contract violation of the module names.
extern const char* const kModuleSourcePath;

// Stops in an attached debugger, as a breakpoint instruction does.
void breakIntoDebugger();

}  // namespace varn
