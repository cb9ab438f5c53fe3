#pragma once
// Modal dialogs: a node tree with a title, an OK and a Cancel button, shown by the host's dialog presenter.
#include <cstdint>
#include <string_view>

#include "tovcore/Api.h"
#include "tovcore/Text.h"
#include "tovui/Controls.h"
#include "tovui/Geometry.h"
#include "tovui/Node.h"
#include "tovui/RefCounted.h"
#include "tovui/ResourceManager.h"
#include "tovui/Supplier.h"

namespace tovui::ui {

// What a modal run leaves: OK, Cancel, or none when the dialog was closed some other way.
enum DialogResult : std::int32_t {
  kDialogResultNone = 0,
  kDialogResultOK = 1,
  kDialogResultCancel = 2,
};

// The level a dialog's window takes among the application's windows; 1 is modal over the whole application.
struct UI_WindowLevel {
  std::int32_t value = 1;
};

class TOV_API UI_Dialog : public RefCounted {
 public:
  UI_Dialog(scriber::SupplierInterface* supplier, tovcore::UString title, void* parentWindow);
  ~UI_Dialog() override;

  const tovcore::UString& GetTitle() const { return title_; }
  void* GetParentWindow() const { return parentWindow_; }
  scriber::SupplierInterface* GetSupplier() const { return supplier_; }
  UI_Node* GetRoot() const { return root_.get(); }

  // The buttons that close the dialog with OK (the default button) and with Cancel.
  void SetOkButton(controls::UI_Button* button) { okButton_ = RefPtr<controls::UI_Button>(button); }
  void SetCancelButton(controls::UI_Button* button) { cancelButton_ = RefPtr<controls::UI_Button>(button); }
  controls::UI_Button* GetOkButton() const { return okButton_.get(); }
  controls::UI_Button* GetCancelButton() const { return cancelButton_.get(); }

  // Shows the dialog through the host's presenter and returns when the user has closed it, with the result,
  // which GetResult keeps. Without a presenter the dialog closes at once with kDialogResultNone.
  std::int32_t RunModal();
  std::int32_t GetResult() const { return result_; }

  // The first node, depth first from the root, with the id; empty when there is none.
  RefPtr<UI_Node> GetNodeForID(std::string_view id) const;

 protected:
  void SetRoot(RefPtr<UI_Node> root) { root_ = std::move(root); }

 private:
  scriber::SupplierInterface* supplier_;  // not owned
  tovcore::UString title_;
  void* parentWindow_;
  RefPtr<UI_Node> root_;
  RefPtr<controls::UI_Button> okButton_;
  RefPtr<controls::UI_Button> cancelButton_;
  std::int32_t result_ = kDialogResultNone;
};

// A dialog built from a layout resource (type "XML") of a module.
class TOV_API UI_ArchivedDialog : public UI_Dialog {
 public:
  // centerOnParent: placed over the parent window (else at origin); resizable: the user may resize it;
  // factory nullptr: the UI library's own node classes; mirrorForRightToLeft: mirror the layout for
  // right-to-left languages. A missing or damaged layout raises the host's error.
  UI_ArchivedDialog(scriber::SupplierInterface* supplier, OS_ResourceManager* resources, const char* layoutName,
                    const tovcore::UString& title, void* parentWindow, bool centerOnParent, bool resizable,
                    UI_Point origin, const NodeFactory* factory, bool mirrorForRightToLeft, UI_WindowLevel level);

  bool CenterOnParent() const { return centerOnParent_; }
  bool Resizable() const { return resizable_; }
  UI_Point Origin() const { return origin_; }
  UI_WindowLevel Level() const { return level_; }

 private:
  bool centerOnParent_;
  bool resizable_;
  UI_Point origin_;
  UI_WindowLevel level_;
};

// Puts OK and Cancel in the order the Mac's guidelines ask for. On this platform the layout's order already
// is the platform's order, so nothing moves.
TOV_API void FlipNodePositionsOnMac(UI_Node* first, UI_Node* second);

}  // namespace tovui::ui
