#pragma once
// A presenter for tests: it plays the user. It records each dialog as it opened (title, every control's texts,
// items, enabled states and values), makes the choices it was given, and closes the dialog with OK or Cancel.
// Like a user it can pick only enabled items of enabled popups and press only buttons the dialog has.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "tovcore/Api.h"
#include "tovcore/Text.h"
#include "tovui/Dialog.h"
#include "tovui/DialogPresenter.h"

namespace tovui::ui {

struct PopupSnapshot {
  std::string id;
  std::vector<tovcore::UString> items;
  std::vector<bool> enabled;
  std::int64_t value = -1;
  bool checkStyle = false;
  std::int32_t popupType = 0;
  bool controlEnabled = true;

  std::size_t EnabledCount() const;
  // The text of the current item, or empty for none.
  tovcore::UString ValueText() const;
};

struct ControlSnapshot {
  std::string className;
  std::string id;
  tovcore::UString text;  // buttons and static texts
  UI_Rect bounds;         // as archived
};

struct DialogSnapshot {
  tovcore::UString title;
  void* parentWindow = nullptr;
  std::vector<PopupSnapshot> popups;
  std::vector<ControlSnapshot> controls;  // every other control, depth first
  std::string okButtonId;                 // empty when the dialog has none
  std::string cancelButtonId;

  // The popup with the id; fails the lookup with std::out_of_range when there is none.
  const PopupSnapshot& Popup(const std::string& id) const;
};

class TOV_API ScriptedPresenter : public DialogPresenter {
 public:
  // For every dialog to come: pick this item of the popup with this id, in the order given.
  ScriptedPresenter& Choose(std::string popupId, std::int64_t item);
  // How the user closes every dialog to come: kDialogResultOK (the default), kDialogResultCancel or
  // kDialogResultNone (the window's close box).
  ScriptedPresenter& CloseWith(std::int32_t result);

  std::int32_t Present(UI_Dialog& dialog) override;

  std::vector<DialogSnapshot> shown;  // each dialog as it opened
  std::vector<std::string> refused;   // what the user could not do: "choose <id> <item>", "press OK"

 private:
  std::vector<std::pair<std::string, std::int64_t>> choices_;
  std::int32_t closeWith_ = kDialogResultOK;
};

// The dialog's current state as a presenter sees it.
TOV_API DialogSnapshot TakeSnapshot(const UI_Dialog& dialog);

}  // namespace tovui::ui
