/*
 * Plays the user's part for a dialog: it records what the dialog shows, applies a list of popup
 * choices and returns a preset result without waiting for input. Choose and CloseWith build the
 * script and return the presenter, so calls can be chained before Present runs. The script is not
 * used up, so a later Present repeats it. A step the dialog does not permit is noted in refused
 * instead of throwing.
 */
#include "tovui/ScriptedPresenter.h"

#include <algorithm>
#include <stdexcept>

namespace tovui::ui {

namespace {

using controls::UI_Popup;

PopupSnapshot popupSnapshot(const UI_Popup& popup) {
  PopupSnapshot out;
  out.id = popup.GetID();
  // Both lists grow together, so index i means the same item in each.
  for (std::int64_t i = 0; i < popup.GetItemCount(); ++i) {
    out.items.push_back(popup.GetItemText(i));
    out.enabled.push_back(popup.IsItemEnabled(i));
  }
  out.value = popup.GetValue();
  out.checkStyle = popup.GetItemCheckStyle();
  out.popupType = popup.GetPopupType();
  out.controlEnabled = popup.IsEnabled();
  return out;
}

tovcore::UString controlText(const UI_Node& node) {
  if (const auto* button = dynamic_cast<const controls::UI_TextButton*>(&node)) return button->GetText();
  if (const auto* text = dynamic_cast<const controls::UI_StaticText*>(&node)) return text->GetText();
  return {};
}

void collect(const UI_Node* node, DialogSnapshot& out) {
  if (node == nullptr) return;
  // The else keeps a popup out of the controls list, so it is recorded once, with its items.
  if (const auto* popup = dynamic_cast<const UI_Popup*>(node)) {
    out.popups.push_back(popupSnapshot(*popup));
  } else if (dynamic_cast<const controls::UI_Control*>(node) != nullptr) {
    out.controls.push_back({node->ClassName(), node->GetID(), controlText(*node), node->GetBounds()});
  }
  // Visibility is not tested, so hidden controls are recorded too. A null child ends at the check
  // above.
  for (std::size_t i = 0; i < node->ChildCount(); ++i) collect(node->GetChild(i), out);
}

std::string idOf(const UI_Node* node) { return node != nullptr ? node->GetID() : std::string(); }

}  // namespace

std::size_t PopupSnapshot::EnabledCount() const {
  return static_cast<std::size_t>(std::count(enabled.begin(), enabled.end(), true));
}

tovcore::UString PopupSnapshot::ValueText() const {
  // A value outside the list, such as -1, or 3 with three items, gives empty text.
  return value >= 0 && value < static_cast<std::int64_t>(items.size()) ? items[static_cast<std::size_t>(value)]
                                                                       : tovcore::UString();
}

const PopupSnapshot& DialogSnapshot::Popup(const std::string& id) const {
  for (const PopupSnapshot& popup : popups) {
    if (popup.id == id) return popup;
  }
  throw std::out_of_range("the dialog has no popup " + id);
}

DialogSnapshot TakeSnapshot(const UI_Dialog& dialog) {
  DialogSnapshot out;
  out.title = dialog.GetTitle();
  out.parentWindow = dialog.GetParentWindow();
  collect(dialog.GetRoot(), out);
  out.okButtonId = idOf(dialog.GetOkButton());
  out.cancelButtonId = idOf(dialog.GetCancelButton());
  return out;
}

ScriptedPresenter& ScriptedPresenter::Choose(std::string popupId, std::int64_t item) {
  choices_.emplace_back(std::move(popupId), item);
  return *this;
}

ScriptedPresenter& ScriptedPresenter::CloseWith(std::int32_t result) {
  closeWith_ = result;
  return *this;
}

std::int32_t ScriptedPresenter::Present(UI_Dialog& dialog) {
  // Taken before any choice is applied, so it shows the dialog as it was handed over.
  shown.push_back(TakeSnapshot(dialog));
  // Choices run in order and each is checked against the state at that moment, so an earlier one
  // may enable or disable a later one.
  for (const auto& [id, item] : choices_) {
    auto* popup = dynamic_cast<UI_Popup*>(dialog.GetNodeForID(id).get());
    // An unknown id and a node that is no popup both give null here and are refused alike.
    if (popup == nullptr || !popup->IsEnabled() || !popup->IsItemEnabled(item)) {
      refused.push_back("choose " + id + " " + std::to_string(item));
      continue;
    }
    popup->SetValue(item);
  }
  // A button that is absent cannot be pressed, so the result becomes none. The choices made above
  // stay in the popups.
  if (closeWith_ == kDialogResultOK && dialog.GetOkButton() == nullptr) {
    refused.push_back("press OK");
    return kDialogResultNone;
  }
  if (closeWith_ == kDialogResultCancel && dialog.GetCancelButton() == nullptr) {
    refused.push_back("press Cancel");
    return kDialogResultNone;
  }
  return closeWith_;
}

}  // namespace tovui::ui
