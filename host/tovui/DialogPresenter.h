#pragma once
// How modal dialogs reach the user is the host's choice: it installs a presenter (a window, a terminal dialog,
// a script in tests) before it lets a plug-in open a dialog.
#include <cstdint>

#include "tovcore/Api.h"

namespace tovui::ui {

class UI_Dialog;

class TOV_API DialogPresenter {
 public:
  virtual ~DialogPresenter();
  // Shows the dialog and returns when the user has closed it, with the DialogResult. Choices made in the dialog
  // are left in its controls (popup values).
  virtual std::int32_t Present(UI_Dialog& dialog) = 0;
};

// Installs the presenter for the dialogs to come (not owned; nullptr for none) and returns the one it replaces.
TOV_API DialogPresenter* SetDialogPresenter(DialogPresenter* presenter);
TOV_API DialogPresenter* GetDialogPresenter();

// Installs a presenter for a scope and puts the earlier one back.
class ScopedDialogPresenter {
 public:
  explicit ScopedDialogPresenter(DialogPresenter* presenter) : previous_(SetDialogPresenter(presenter)) {}
  ~ScopedDialogPresenter() { SetDialogPresenter(previous_); }
  ScopedDialogPresenter(const ScopedDialogPresenter&) = delete;
  ScopedDialogPresenter& operator=(const ScopedDialogPresenter&) = delete;

 private:
  DialogPresenter* previous_;
};

}  // namespace tovui::ui
