#pragma once
// Dialogs as real modal windows (library tovuiwindow): FLTK's on the X display on Linux, of the system's own
// controls on Windows. Enter is OK, Escape is Cancel; the popups open with a click or with Space (Alt+Down on
// Windows), and show disabled items greyed out and the current item marked.
#include <cstdint>

#include "tovcore/Api.h"
#include "tovui/DialogPresenter.h"

namespace tovui::ui {

class TOV_API WindowPresenter : public DialogPresenter {
 public:
  // Without a display the dialog closes with kDialogResultNone and a note on standard error.
  std::int32_t Present(UI_Dialog& dialog) override;

  // Whether a window can be shown: on Linux DISPLAY names a server that answers (the connection it makes stays
  // open for the dialogs to come); on Windows the process has the visible desktop and can make a window.
  static bool DisplayAvailable();
};

}  // namespace tovui::ui
