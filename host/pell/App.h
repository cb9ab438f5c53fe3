#pragma once
#include "tovcore/Api.h"
#include "tovui/Supplier.h"

namespace pell::app {

// The host's workspace: what dialogs are drawn with.
class TOV_API Workspace {
 public:
  Workspace();
  ~Workspace();
  Workspace(const Workspace&) = delete;
  Workspace& operator=(const Workspace&) = delete;
  tovui::scriber::SupplierInterface* GetDrawingSupplier() const { return supplier_; }

 private:
  tovui::scriber::SupplierInterface* supplier_;
};

class TOV_API AppBase {
 public:
  virtual ~AppBase();
  Workspace* GetWorkspace();

 private:
  Workspace workspace_;
};

class TOV_API App : public AppBase {
 public:
  // The running application; made on first use in a host that has no application object of its own.
  static App* GetApp();
};

}  // namespace pell::app
