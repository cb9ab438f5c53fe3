// The module's lifetime, the same on every platform: the globals, the start-up and shutdown counting and the
// contract checks. What differs (the library entry, the file the checks name) is in ModulePlatform.h.
#include <memory>
#include <mutex>

#include "Common/Module/Module.h"
#include "Common/Module/private/ModulePlatform.h"
#include "tovcore/Error.h"

namespace varn {

namespace {

tovui::ModuleHandle sDLLInstance = nullptr;
tovui::OS_ResourceManager* sResourceManager = nullptr;
KrUIToolkit::ImageProvider* sImageProvider = nullptr;
// A supplier still held when the library unloads goes with its static clean-up.
std::unique_ptr<tovui::scriber::SupplierInterface> sDrawingSupplier;

// Hosts may start and stop the module from several threads: the objects above are made by the first start-up
// and released by the shutdown that matches the last one, all under this lock.
std::mutex sModuleLock;
int sStartCount = 0;

tovui::scriber::SupplierInterface* drawingSupplierLocked() {
  if (!sDrawingSupplier) sDrawingSupplier.reset(tovui::scriber::NewOSSupplier());
  return sDrawingSupplier.get();
}

}  // namespace

bool LibraryMain(tovui::ModuleHandle instance, std::uint32_t reason, void* /*reserved*/) {
  if (reason == kProcessAttach) sDLLInstance = instance;
  if (reason == kProcessDetach) sDLLInstance = nullptr;
  return true;
}

tovui::ModuleHandle moduleInstance() { return sDLLInstance; }

void raiseContractViolation(const char* condition, const char* sourcePath, int line) {
  if (tovcore::BreakAfterContractDialog(condition, sourcePath, line) && tovcore::IsDebuggerAttached()) {
    breakIntoDebugger();
  }
  tovcore::ThrowError(
      0, "$$$/tovcore/utility/Error/Contract/InputContractViolation=An input contract violation has occurred!", 105, 25,
      true, {}, {}, {}, {});
}

void initializeModule() {
  std::unique_lock lock(sModuleLock);
  if (sDLLInstance == nullptr) {
    lock.unlock();
    raiseContractViolation("sDLLInstance != 0", kModuleSourcePath, 50);
  }
  // Later start-ups share the objects of the first.
  if (sStartCount > 0) {
    ++sStartCount;
    return;
  }
  auto manager = std::make_unique<tovui::OS_ResourceManager>(sDLLInstance);
  sImageProvider = new KrUIToolkit::ImageProvider(manager.get(), drawingSupplierLocked());
  sResourceManager = manager.release();
  sStartCount = 1;
}

tovui::OS_ResourceManager* getResourceManager() {
  std::unique_lock lock(sModuleLock);
  if (sResourceManager == nullptr) {
    lock.unlock();
    raiseContractViolation("sResourceManager != 0", kModuleSourcePath, 44);
  }
  return sResourceManager;
}

KrUIToolkit::ImageProvider* getImageProvider() {
  const std::lock_guard lock(sModuleLock);
  return sImageProvider;
}

tovui::scriber::SupplierInterface* getDrawingSupplier() {
  const std::lock_guard lock(sModuleLock);
  return drawingSupplierLocked();
}

void terminateModule() {
  std::unique_lock lock(sModuleLock);
  if (sStartCount > 1) {
    --sStartCount;
    return;
  }
  delete sImageProvider;
  sImageProvider = nullptr;
  // A shutdown without a start-up of its own.
  if (sResourceManager == nullptr) {
    lock.unlock();
    raiseContractViolation("sResourceManager != 0", kModuleSourcePath, 57);
  }
  delete sResourceManager;
  sResourceManager = nullptr;
  sDrawingSupplier.reset();
  sStartCount = 0;
}

}  // namespace varn
