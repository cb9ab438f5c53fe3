/*
 * Builds a dialog's node tree from an archived layout and shows it through the current presenter.
 * The UI_ArchivedDialog constructor finds the layout bytes, checks the archive and makes the
 * unarchived tree the dialog's root. RunModal passes the whole dialog to the presenter and stores
 * the result, while GetNodeForID searches the tree under that root.
 */
#include "tovui/Dialog.h"

#include "tovcore/Error.h"
#include "tovui/DialogPresenter.h"

namespace tovui::ui {

namespace {

// Searches depth first, a node before its children, so of several nodes with the same ID the first
// in that order wins. A null node gives an empty result, which covers a dialog without a root.
RefPtr<UI_Node> findNode(UI_Node* node, std::string_view id) {
  if (node == nullptr) return {};
  if (node->GetID() == id) return RefPtr<UI_Node>(node);
  for (std::size_t i = 0; i < node->ChildCount(); ++i) {
    if (RefPtr<UI_Node> found = findNode(node->GetChild(i), id)) return found;
  }
  return {};
}

RefPtr<UI_Node> unarchiveLayout(OS_ResourceManager* resources, const char* layoutName, const NodeFactory* factory) {
  // Building a std::string from a null pointer is undefined, so a null name becomes an empty one.
  const std::string name = layoutName != nullptr ? layoutName : "";
  const std::optional<std::string_view> bytes =
      resources != nullptr ? resources->FindResource("XML", name) : std::nullopt;
  // A null resource manager ends here too, with the same error as a layout that is not found.
  if (!bytes) {
    tovcore::ThrowError(1, "$$$/tovui/Dialog/LayoutNotFound=The dialog layout @0 was not found.", 106, 2, true,
                        {tovcore::UTF8ToUTF16(name)}, {}, {}, {});
  }
  const archive::PropertyList archive = archive::ReadNodeArchive(*bytes);
  // A missing marker reads as 0 and is refused like any other value than 1.
  if (archive::GetInteger(archive, "UINodeArchive", 0) != 1) archive::ThrowDamagedArchive("no UINodeArchive 1");
  const archive::PropertyList* root = archive::GetList(archive, "root");
  if (root == nullptr) archive::ThrowDamagedArchive("no root node");
  return UnarchiveNode(*root, factory);
}

}  // namespace

UI_Dialog::UI_Dialog(scriber::SupplierInterface* supplier, tovcore::UString title, void* parentWindow)
    : supplier_(supplier), title_(std::move(title)), parentWindow_(parentWindow) {}

UI_Dialog::~UI_Dialog() = default;

std::int32_t UI_Dialog::RunModal() {
  DialogPresenter* presenter = GetDialogPresenter();
  // With no presenter the call returns at once with kDialogResultNone.
  result_ = presenter != nullptr ? presenter->Present(*this) : kDialogResultNone;
  return result_;
}

RefPtr<UI_Node> UI_Dialog::GetNodeForID(std::string_view id) const { return findNode(root_.get(), id); }

UI_ArchivedDialog::UI_ArchivedDialog(scriber::SupplierInterface* supplier, OS_ResourceManager* resources,
                                     const char* layoutName, const tovcore::UString& title, void* parentWindow,
                                     bool centerOnParent, bool resizable, UI_Point origin, const NodeFactory* factory,
                                     bool /*mirrorForRightToLeft: no right-to-left language is offered*/,
                                     UI_WindowLevel level)
    : UI_Dialog(supplier, title, parentWindow), centerOnParent_(centerOnParent), resizable_(resizable), origin_(origin),
      level_(level) {
  // An error thrown while loading leaves the constructor, so no dialog object comes into being.
  SetRoot(unarchiveLayout(resources, layoutName, factory));
}

void FlipNodePositionsOnMac(UI_Node* /*first*/, UI_Node* /*second*/) {}

}  // namespace tovui::ui
