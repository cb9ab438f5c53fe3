/*
 * Builds a tree of UI nodes from a parsed property list. UnarchiveNode has the factory make a
 * blank node, indexes the node's sections, checks their names against the node's class layers, and
 * only then lets the node read itself. Each class reads the section under its own name after its
 * base has done so, and UI_SubView goes back through UnarchiveNode for its children, one level
 * deeper. Damage found on the way throws, so no partial tree is returned.
 */
#include "tovui/Node.h"

#include <algorithm>

#include "tovcore/Localizer.h"

namespace tovui::ui {

namespace {

// A layout is a handful of levels deep; anything deeper is damage, not design.
constexpr int kMaxNodeDepth = 32;

// Puts a class ahead of its base's list, so the most derived name comes first.
std::vector<std::string> withLayer(const char* layer, std::vector<std::string> below) {
  below.insert(below.begin(), layer);
  return below;
}

// A missing side counts as 0. The limit of 100000 either way, checked before the cast, keeps the
// narrowing to 32 bits lossless.
UI_Rect readRect(const archive::PropertyList& rect) {
  auto side = [&](const char* key) -> std::int32_t {
    const std::int64_t value = archive::GetInteger(rect, key, 0);
    if (value < -100000 || value > 100000) archive::ThrowDamagedArchive(std::string("a rectangle's ") + key);
    return static_cast<std::int32_t>(value);
  };
  const UI_Rect out{side("left"), side("top"), side("width"), side("height")};
  if (out.width < 0 || out.height < 0) archive::ThrowDamagedArchive("a rectangle of negative size");
  return out;
}

}  // namespace

NodeSections::NodeSections(const archive::PropertyList& node, const NodeFactory* factory, int depth)
    : factory_(factory), depth_(depth) {
  const archive::PropertyList* sections = archive::GetList(node, "sections");
  if (sections == nullptr) archive::ThrowDamagedArchive("a node without sections");
  const std::int64_t count = archive::GetInteger(*sections, "count", -1);
  // A missing count reads as -1 and is refused here too. The upper bound is loose, as the count is
  // itself an entry; the lookup in the loop catches a missing section.
  if (count < 0 || count > static_cast<std::int64_t>(sections->entries.size())) {
    archive::ThrowDamagedArchive("a node's section count");
  }
  for (std::int64_t i = 0; i < count; ++i) {
    const std::string key = "section-" + std::to_string(i);
    const archive::PropertyList* section = archive::GetList(*sections, key);
    if (section == nullptr) archive::ThrowDamagedArchive("a node without its " + key);
    names_.push_back(archive::GetString(*section, "sectionName"));
    // This points into the archive's own list, so the sections must not outlive it. Index i here
    // matches index i in names_.
    layers_.push_back(section);
  }
}

// Null means the node has no section for that class; of two sections with one name, the first is
// found.
const archive::PropertyList* NodeSections::Layer(std::string_view sectionName) const {
  for (std::size_t i = 0; i < names_.size(); ++i) {
    if (names_[i] == sectionName) return layers_[i];
  }
  return nullptr;
}

UI_Node::UI_Node() = default;
UI_Node::~UI_Node() = default;

void UI_Node::Unarchive(const NodeSections& sections) {
  const archive::PropertyList* layer = sections.Layer(kClassName);
  // Without its section the node keeps the values it was constructed with.
  if (layer == nullptr) return;
  id_ = archive::GetString(*layer, "id");
  if (const archive::PropertyList* rect = archive::GetCompound(*layer, "bounds", archive::kApTypeRect)) {
    bounds_ = readRect(*rect);
  }
  visible_ = archive::GetBool(*layer, "visible", true);
  tooltip_ = LocalizeArchivedText(archive::GetUString(*layer, "tooltip"));
  if (const archive::PropertyList* c = archive::GetCompound(*layer, "Constraints", archive::kApTypeConstraints)) {
    constraints_ = static_cast<std::uint32_t>(archive::GetInteger(*c, "constraints", 0));
  }
}

UI_SubView::~UI_SubView() {
  // A child that someone else still references outlives the view, so its back pointer is cleared
  // before it can dangle.
  for (const RefPtr<UI_Node>& child : children_) child->parent_ = nullptr;
}

std::vector<std::string> UI_SubView::ClassLayers() const { return withLayer(kClassName, UI_Node::ClassLayers()); }

void UI_SubView::Unarchive(const NodeSections& sections) {
  UI_Node::Unarchive(sections);
  const archive::PropertyList* layer = sections.Layer(kClassName);
  if (layer == nullptr) return;
  layoutChildren_ = archive::GetBool(*layer, "LayoutChildren", false);
  autoLayout_ = archive::GetBool(*layer, "AutoLayout", false);
  autoLayoutHorizontal_ = archive::GetBool(*layer, "AutoLayout_Horizontal", false);
  autoLayoutMaintainMargins_ = archive::GetBool(*layer, "AutoLayout_MaintainMargins", false);
  autoLayoutScaleChildren_ = archive::GetBool(*layer, "AutoLayout_ScaleChildren", false);
  const archive::PropertyList* children = archive::GetList(*layer, "children");
  if (children == nullptr) return;
  const std::int64_t count = archive::GetInteger(*children, "count", -1);
  if (count < 0 || count > static_cast<std::int64_t>(children->entries.size())) {
    archive::ThrowDamagedArchive("a view's child count");
  }
  for (std::int64_t i = 0; i < count; ++i) {
    const std::string key = "child-" + std::to_string(i);
    const archive::PropertyList* child = archive::GetList(*children, key);
    if (child == nullptr) archive::ThrowDamagedArchive("a view without its " + key);
    // The factory goes down with each level so that its classes work anywhere in the tree, and the
    // raised depth is what bounds the recursion.
    AddChild(UnarchiveNode(*child, sections.Factory(), sections.Depth() + 1));
  }
}

UI_Node* UI_SubView::GetChild(std::size_t index) const {
  return index < children_.size() ? children_[index].get() : nullptr;
}

void UI_SubView::AddChild(RefPtr<UI_Node> child) {
  // The parent is set before the move, which empties child. The child must not be null.
  child->parent_ = this;
  children_.push_back(std::move(child));
}

std::vector<std::string> UI_LayoutView::ClassLayers() const { return withLayer(kClassName, UI_SubView::ClassLayers()); }

NodeFactory::~NodeFactory() = default;

RefPtr<UI_Node> UnarchiveNode(const archive::PropertyList& node, const NodeFactory* factory, int depth) {
  // The root's depth comes from the caller; depth 32 is still accepted and 33 is refused.
  if (depth > kMaxNodeDepth) archive::ThrowDamagedArchive("nodes nested too deeply");
  const NodeFactory& maker = factory != nullptr ? *factory : DefaultNodeFactory();
  const std::string className = archive::GetString(node, "adapter");
  RefPtr<UI_Node> made = maker.Create(className);
  if (!made) archive::ThrowDamagedArchive("a node of the unknown class '" + className + "'");
  const NodeSections sections(node, factory, depth);
  const std::vector<std::string> layers = made->ClassLayers();
  // Unarchive looks sections up by name and would pass over a foreign one in silence, so it is
  // refused here. A class layer without a section is allowed.
  for (const std::string& name : sections.Names()) {
    if (std::find(layers.begin(), layers.end(), name) == layers.end()) {
      archive::ThrowDamagedArchive("a " + className + " node with a section '" + name + "'");
    }
  }
  made->Unarchive(sections);
  return made;
}

tovcore::UString LocalizeArchivedText(const tovcore::UString& text) {
  // The length test comes first because front and back need a non-empty string. Text of the form
  // ($$$/Key=Text) goes to the localizer without its parentheses; other text comes back unchanged.
  if (text.size() < 2 || text.front() != u'(' || text.back() != u')') return text;
  const std::string key = tovcore::UTF16ToUTF8(text.substr(1, text.size() - 2));
  if (key.rfind("$$$/", 0) != 0) return text;
  return tovcore::Localizer::Get().Localize(key.c_str());
}

}  // namespace tovui::ui
