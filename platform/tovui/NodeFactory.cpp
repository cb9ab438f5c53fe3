// The UI library's own node classes, by their archived names.
#include <functional>
#include <map>
#include <string>

#include "tovui/Controls.h"
#include "tovui/Node.h"

namespace tovui::ui {

namespace {

// Gives each class a plain function of one signature, so that the table can hold them as pointers.
// The node is blank until Unarchive fills it.
template <class T>
RefPtr<UI_Node> make() {
  return RefPtr<UI_Node>(new T());
}

class LibraryNodeFactory final : public NodeFactory {
 public:
  RefPtr<UI_Node> Create(std::string_view className) const override {
    // Built once, on the first call. The transparent std::less<> lets find take the string_view
    // without making a string.
    static const std::map<std::string, RefPtr<UI_Node> (*)(), std::less<>> kMakers{
        {UI_Node::kClassName, make<UI_Node>},
        {UI_SubView::kClassName, make<UI_SubView>},
        {UI_LayoutView::kClassName, make<UI_LayoutView>},
        {controls::UI_Control::kClassName, make<controls::UI_Control>},
        {controls::UI_Button::kClassName, make<controls::UI_Button>},
        {controls::UI_TextButton::kClassName, make<controls::UI_TextButton>},
        {controls::UI_StaticText::kClassName, make<controls::UI_StaticText>},
        {controls::UI_Popup::kClassName, make<controls::UI_Popup>},
    };
    const auto found = kMakers.find(className);
    // An unknown name gives an empty reference, which UnarchiveNode reports as damage.
    return found != kMakers.end() ? found->second() : RefPtr<UI_Node>();
  }
};

}  // namespace

const NodeFactory& DefaultNodeFactory() {
  static const LibraryNodeFactory factory;
  return factory;
}

}  // namespace tovui::ui
