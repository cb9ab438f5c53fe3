#include <csignal>
#include <memory>

#include "Common/Module/Module.h"
#include "tovcore/Error.h"

namespace varn {

namespace {

constexpr const char* kSourcePath = "Common/Module/private/linux/Module_LINUX.cpp";

tovui::ModuleHandle sDLLInstance = nullptr;
tovui::OS_ResourceManager* sResourceManager = nullptr;
KrUIToolkit::ImageProvider* sImageProvider = nullptr;
// A supplier still held when the library unloads goes with its static clean-up.
std::unique_ptr<tovui::scriber::SupplierInterface> sDrawingSupplier;

}  // namespace

bool LibraryMain(tovui::ModuleHandle instance, std::uint32_t reason, void* /*reserved*/) {
  if (reason == kProcessAttach) sDLLInstance = instance;
  if (reason == kProcessDetach) sDLLInstance = nullptr;
  return true;
}

tovui::ModuleHandle moduleInstance() { return sDLLInstance; }

void raiseContractViolation(const char* condition, const char* sourcePath, int line) {
  if (tovcore::BreakAfterContractDialog(condition, sourcePath, line) && tovcore::IsDebuggerAttached()) {
    std::raise(SIGTRAP);
  }
  tovcore::ThrowError(0, "$$$/tovcore/utility/Error/Contract/InputContractViolation=An input contract violation has occurred!",
                      105, 25, true, {}, {}, {}, {});
}

void initializeModule() {
  if (sDLLInstance == nullptr) raiseContractViolation("sDLLInstance != 0", kSourcePath, 50);
  // A second start-up replaces the objects of the first rather than leaking them.
  delete sImageProvider;
  sImageProvider = nullptr;
  delete sResourceManager;
  sResourceManager = new tovui::OS_ResourceManager(sDLLInstance);
  tovui::scriber::SupplierInterface* supplier = getDrawingSupplier();
  sImageProvider = new KrUIToolkit::ImageProvider(getResourceManager(), supplier);
}

tovui::OS_ResourceManager* getResourceManager() {
  if (sResourceManager == nullptr) raiseContractViolation("sResourceManager != 0", kSourcePath, 44);
  return sResourceManager;
}

KrUIToolkit::ImageProvider* getImageProvider() { return sImageProvider; }

tovui::scriber::SupplierInterface* getDrawingSupplier() {
  if (!sDrawingSupplier) sDrawingSupplier.reset(tovui::scriber::NewOSSupplier());
  return sDrawingSupplier.get();
}

void terminateModule() {
  delete sImageProvider;
  sImageProvider = nullptr;
  if (sResourceManager == nullptr) raiseContractViolation("sResourceManager != 0", kSourcePath, 57);
  delete sResourceManager;
  sResourceManager = nullptr;
  sDrawingSupplier.reset();
}

}  // namespace varn
