#pragma once
// A text dialog on a terminal, for hosts that run without a display. It draws on the terminal device (the
// controlling terminal by default) so that the host's standard output stays its own.
//   Tab, Shift-Tab, Up, Down   move between the popups and the buttons
//   Left, Right                the previous or next enabled item of a popup
//   Space                      opens a popup's list (Up, Down, Enter or Space to pick, Esc to close) or presses a button
//   Enter                      OK (Cancel when the Cancel button has the focus)
//   Esc, Ctrl-C                Cancel
#include <cstdint>
#include <string>

#include "tovcore/Api.h"
#include "tovui/DialogPresenter.h"

namespace tovui::ui {

class TOV_API TerminalPresenter : public DialogPresenter {
 public:
  explicit TerminalPresenter(std::string device = "/dev/tty");
  // Without a usable terminal the dialog closes with kDialogResultNone and a note on standard error.
  std::int32_t Present(UI_Dialog& dialog) override;
  // Whether the device is a terminal the dialog can be drawn on.
  bool Available() const;

 private:
  std::string device_;
};

}  // namespace tovui::ui
