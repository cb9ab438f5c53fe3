/*
 * The workspace owns the supplier it makes; GetApp builds its App on the first call.
 */
#include "pell/App.h"

namespace pell::app {

Workspace::Workspace() : supplier_(tovui::scriber::NewOSSupplier()) {}
Workspace::~Workspace() { delete supplier_; }

AppBase::~AppBase() = default;
Workspace* AppBase::GetWorkspace() { return &workspace_; }

App* App::GetApp() {
  static App app;
  return &app;
}

}  // namespace pell::app
