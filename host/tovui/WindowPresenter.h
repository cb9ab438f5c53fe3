#pragma once
// Dialogs as real modal windows on the X display (library tovuiwindow). Enter is OK, Escape is Cancel; the
// popups open with a click or with Space, and show disabled items greyed out and the current item marked.
#include <cstdint>

#include "tovcore/Api.h"
#include "tovui/DialogPresenter.h"

namespace tovui::ui {

class TOV_API WindowPresenter : public DialogPresenter {
 public:
  // Without a display the dialog closes with kDialogResultNone and a note on standard error.
  std::int32_t Present(UI_Dialog& dialog) override;

  // Whether a display can be opened (DISPLAY names a server that answers). The connection it makes stays open
  // for the dialogs to come.
  static bool DisplayAvailable();
};

}  // namespace tovui::ui
