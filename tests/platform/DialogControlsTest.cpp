// The UI library's dialog pieces on their own: popups, node lookup, the modal run and the presenters' refusals.
#include <gtest/gtest.h>

#include "tovui/Dialog.h"
#include "tovui/ScriptedPresenter.h"
#include "tovui/TerminalPresenter.h"

namespace {

using tovui::controls::UI_Popup;
using tovui::ui::kDialogResultCancel;
using tovui::ui::kDialogResultNone;
using tovui::ui::kDialogResultOK;

// Items are numbered from 0 in the order they are added, and -1 means that nothing is chosen. Any
// other index is ignored by the setters, while the getters answer with disabled or empty text.
TEST(DialogControls, PopupItemsValuesAndEnabledStates) {
  const auto popup = tovui::MakeRef<UI_Popup>();
  EXPECT_EQ(popup->GetValue(), -1);
  EXPECT_EQ(popup->AddItem(u"a"), 0);
  EXPECT_EQ(popup->AddItem(u"b"), 1);
  popup->SetValue(1);
  EXPECT_EQ(popup->GetValue(), 1);
  // The last value has 32 zero low bits: cut down to 32 bits it would become 0, a valid item, and
  // the selection would jump from 1 to 0.
  for (std::int64_t outside : {std::int64_t{2}, std::int64_t{-2}, std::int64_t{1} << 40}) {
    popup->SetValue(outside);
    EXPECT_EQ(popup->GetValue(), 1) << outside;
    popup->DisableItem(outside, true);  // ignored
    EXPECT_FALSE(popup->IsItemEnabled(outside));
    EXPECT_EQ(popup->GetItemText(outside), u"");
  }
  // Unlike -2, this value is accepted and clears the selection.
  popup->SetValue(-1);
  EXPECT_EQ(popup->GetValue(), -1);
  EXPECT_TRUE(popup->IsItemEnabled(0));
  popup->DisableItem(0, true);
  EXPECT_FALSE(popup->IsItemEnabled(0));
  popup->DisableItem(0, false);
  EXPECT_TRUE(popup->IsItemEnabled(0));
  EXPECT_EQ(popup->GetItemText(1), u"b");
}

// A dialog built by hand: a root view holding a popup "P" and, when asked, OK and Cancel buttons.
class HandMadeDialog : public tovui::ui::UI_Dialog {
 public:
  explicit HandMadeDialog(bool withButtons) : UI_Dialog(nullptr, u"Hand made", nullptr) {
    auto root = tovui::MakeRef<tovui::ui::UI_SubView>();
    root->SetID("root");
    auto popup = tovui::MakeRef<UI_Popup>();
    popup->SetID("P");
    popup->AddItem(u"one");
    popup->AddItem(u"two");
    // Gives the scripted user a choice that exists but has to be refused.
    popup->DisableItem(1, true);
    root->AddChild(popup);
    auto second = tovui::MakeRef<UI_Popup>();
    second->SetID("P");  // a later node with the same id is never found
    root->AddChild(second);
    if (withButtons) {
      auto ok = tovui::MakeRef<tovui::controls::UI_TextButton>();
      auto cancel = tovui::MakeRef<tovui::controls::UI_TextButton>();
      ok->SetID("ok");
      cancel->SetID("cancel");
      root->AddChild(ok);
      root->AddChild(cancel);
      // The button is passed as a bare pointer. The reference held by the root through AddChild
      // keeps it alive once the local references end with this block.
      SetOkButton(ok.get());
      SetCancelButton(cancel.get());
    }
    SetRoot(root);
  }
};

TEST(DialogControls, GetNodeForIDFindsTheFirstDepthFirst) {
  const auto dialog = tovui::MakeRef<HandMadeDialog>(true);
  const tovui::RefPtr<tovui::ui::UI_Node> found = dialog->GetNodeForID("P");
  ASSERT_TRUE(found);
  // Both popups have the id P; child 0 is the one added first.
  EXPECT_EQ(found.get(), dialog->GetRoot()->GetChild(0));
  EXPECT_EQ(found->GetParent(), dialog->GetRoot());
  // Ids are compared with their case.
  EXPECT_FALSE(dialog->GetNodeForID("p"));
  EXPECT_FALSE(dialog->GetNodeForID(""));
  // The search starts at the root itself, not at its children.
  EXPECT_TRUE(dialog->GetNodeForID("root"));
}

TEST(DialogControls, WithoutAPresenterTheModalRunClosesAtOnce) {
  const auto dialog = tovui::MakeRef<HandMadeDialog>(true);
  // Checks the precondition: a presenter left installed by another test would be asked to run the
  // dialog instead.
  ASSERT_EQ(tovui::ui::GetDialogPresenter(), nullptr);
  EXPECT_EQ(dialog->RunModal(), kDialogResultNone);
  EXPECT_EQ(dialog->GetResult(), kDialogResultNone);
}

// A refused step is recorded and the script goes on. Choosing item 1, which is disabled, leaves
// the popup at -1 and OK still closes the dialog. Without buttons the press itself is refused, so
// the result is none, yet the earlier choice of item 0 stays in the popup.
TEST(DialogControls, TheScriptedUserCanDoOnlyWhatTheDialogAllows) {
  struct Case {
    bool withButtons;
    std::int64_t choice;
    std::int32_t closeWith;
    std::int32_t result;
    std::int64_t value;
    std::vector<std::string> refused;
  };
  // clang-format off
  const Case cases[] = {
      {true, 0, kDialogResultOK, kDialogResultOK, 0, {}},
      {true, 1, kDialogResultOK, kDialogResultOK, -1, {"choose P 1"}},
      {true, 5, kDialogResultCancel, kDialogResultCancel, -1, {"choose P 5"}},
      {false, 0, kDialogResultOK, kDialogResultNone, 0, {"press OK"}},
      {false, 0, kDialogResultCancel, kDialogResultNone, 0, {"press Cancel"}},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.choice);
    const auto dialog = tovui::MakeRef<HandMadeDialog>(c.withButtons);
    tovui::ui::ScriptedPresenter user;
    user.Choose("P", c.choice).CloseWith(c.closeWith);
    // Declared after the user, so it is destroyed first and the installed presenter does not
    // outlive the object it points to.
    const tovui::ui::ScopedDialogPresenter shown(&user);
    EXPECT_EQ(dialog->RunModal(), c.result);
    EXPECT_EQ(user.refused, c.refused);
    EXPECT_EQ(dynamic_cast<UI_Popup*>(dialog->GetNodeForID("P").get())->GetValue(), c.value);
    // Has to hold before the first entry is read below.
    ASSERT_EQ(user.shown.size(), 1u);
    EXPECT_EQ(user.shown[0].title, u"Hand made");
    EXPECT_EQ(user.shown[0].Popup("P").enabled, (std::vector<bool>{true, false}));
  }
  EXPECT_EQ(tovui::ui::GetDialogPresenter(), nullptr);  // each scope put the earlier presenter back
}

// The path cannot be opened, so the run has to end by itself rather than wait for input that will
// not come.
TEST(DialogControls, TheTerminalDialogWithoutATerminalClosesWithNoResult) {
  const auto dialog = tovui::MakeRef<HandMadeDialog>(true);
  tovui::ui::TerminalPresenter terminal("/nonexistent/tty");
  const tovui::ui::ScopedDialogPresenter shown(&terminal);
  EXPECT_EQ(dialog->RunModal(), kDialogResultNone);
}

// The count covers the whole process, so the final zero also depends on earlier tests having
// released their nodes. The inner block ends all three references before that check.
TEST(DialogControls, NodesAreReleasedWithTheLastReference) {
  {
    const auto dialog = tovui::MakeRef<HandMadeDialog>(true);
    tovui::RefPtr<tovui::ui::UI_Node> kept = dialog->GetNodeForID("P");
    EXPECT_EQ(kept->RefCount(), 2);  // the root's and ours
    // A second reference to the same dialog, held through its base type; the dialog must still be
    // released once both are gone.
    const tovui::RefPtr<tovui::ui::UI_Dialog> dropped = dialog;
    EXPECT_GT(tovui::RefCounted::LiveCount(), 0);
  }
  EXPECT_EQ(tovui::RefCounted::LiveCount(), 0);
}

}  // namespace
