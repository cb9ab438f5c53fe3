#pragma once
// The module's lifetime: what the plug-in keeps from start-up (selector 0) to shutdown (selector 2).
#include <cstdint>

#include "krui/ImageProvider.h"
#include "tovui/Module.h"
#include "tovui/ResourceManager.h"
#include "tovui/Supplier.h"

namespace varn {

enum LibraryEntryReason : std::uint32_t {
  kProcessDetach = 0,
  kProcessAttach = 1,
  kThreadAttach = 2,
  kThreadDetach = 3,
};

// The library entry: records the module's own handle on attach and forgets it on detach. Always true.
bool LibraryMain(tovui::ModuleHandle instance, std::uint32_t reason, void* reserved);

void initializeModule();
void terminateModule();

// A contract violation when the module was not started.
tovui::OS_ResourceManager* getResourceManager();
KrUIToolkit::ImageProvider* getImageProvider();
// Made on first use and kept until shutdown.
tovui::scriber::SupplierInterface* getDrawingSupplier();

// Breaks into an attached debugger when asked to, then throws the host's contract error.
[[noreturn]] void raiseContractViolation(const char* condition, const char* sourcePath, int line);

// For tests of the module's state from inside the library.
tovui::ModuleHandle moduleInstance();

}  // namespace varn
