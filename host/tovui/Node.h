#pragma once
// The UI library's node tree: every view and control of a dialog is a node, counted by reference. A node is
// archived as one section per class layer, from its own class down to UI_Node; each class reads its own layer.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "tovcore/Api.h"
#include "tovcore/Text.h"
#include "tovui/Geometry.h"
#include "tovui/NodeArchive.h"
#include "tovui/RefCounted.h"

namespace tovui::ui {

class NodeFactory;

// The archived layers of one node, by section name.
class TOV_API NodeSections {
 public:
  NodeSections(const archive::PropertyList& node, const NodeFactory* factory, int depth);
  // The layer's properties, or nullptr when the archive has no section of that name.
  const archive::PropertyList* Layer(std::string_view sectionName) const;
  const std::vector<std::string>& Names() const { return names_; }
  const NodeFactory* Factory() const { return factory_; }
  int Depth() const { return depth_; }

 private:
  std::vector<std::string> names_;
  std::vector<const archive::PropertyList*> layers_;
  const NodeFactory* factory_;
  int depth_;
};

class TOV_API UI_Node : public RefCounted {
 public:
  static constexpr const char* kClassName = "tovui::ui::UI_Node";
  UI_Node();
  ~UI_Node() override;

  // The archive's class name ("adapter") and the class layers from this class down to UI_Node.
  virtual const char* ClassName() const { return kClassName; }
  virtual std::vector<std::string> ClassLayers() const { return {kClassName}; }

  const std::string& GetID() const { return id_; }
  void SetID(std::string id) { id_ = std::move(id); }
  UI_Rect GetBounds() const { return bounds_; }
  void SetBounds(const UI_Rect& bounds) { bounds_ = bounds; }
  bool IsVisible() const { return visible_; }
  const tovcore::UString& GetTooltip() const { return tooltip_; }
  std::uint32_t GetConstraints() const { return constraints_; }

  UI_Node* GetParent() const { return parent_; }
  virtual std::size_t ChildCount() const { return 0; }
  virtual UI_Node* GetChild(std::size_t /*index*/) const { return nullptr; }

  // Reads this object's layers; each class reads its own and then calls its base class.
  virtual void Unarchive(const NodeSections& sections);

 private:
  friend class UI_SubView;  // sets the parent of the children it adopts
  std::string id_;
  UI_Rect bounds_;
  bool visible_ = true;
  tovcore::UString tooltip_;
  std::uint32_t constraints_ = 0;
  UI_Node* parent_ = nullptr;  // not counted: the parent holds the child
};

// A view that holds child nodes and may lay them out in a row or a column.
class TOV_API UI_SubView : public UI_Node {
 public:
  static constexpr const char* kClassName = "tovui::ui::UI_SubView";
  ~UI_SubView() override;

  const char* ClassName() const override { return kClassName; }
  std::vector<std::string> ClassLayers() const override;
  void Unarchive(const NodeSections& sections) override;

  std::size_t ChildCount() const override { return children_.size(); }
  UI_Node* GetChild(std::size_t index) const override;
  void AddChild(RefPtr<UI_Node> child);

  bool LayoutChildren() const { return layoutChildren_; }
  bool AutoLayout() const { return autoLayout_; }
  bool AutoLayoutHorizontal() const { return autoLayoutHorizontal_; }
  bool AutoLayoutMaintainMargins() const { return autoLayoutMaintainMargins_; }
  bool AutoLayoutScaleChildren() const { return autoLayoutScaleChildren_; }

 private:
  std::vector<RefPtr<UI_Node>> children_;
  bool layoutChildren_ = false;
  bool autoLayout_ = false;
  bool autoLayoutHorizontal_ = false;
  bool autoLayoutMaintainMargins_ = false;
  bool autoLayoutScaleChildren_ = false;
};

// A sub-view whose children form a form's columns.
class TOV_API UI_LayoutView : public UI_SubView {
 public:
  static constexpr const char* kClassName = "tovui::ui::UI_LayoutView";
  const char* ClassName() const override { return kClassName; }
  std::vector<std::string> ClassLayers() const override;
};

// Makes the node object for an archived class name.
class TOV_API NodeFactory {
 public:
  virtual ~NodeFactory();
  // An empty reference when the factory does not know the class.
  virtual RefPtr<UI_Node> Create(std::string_view className) const = 0;
};

// The UI library's own classes.
TOV_API const NodeFactory& DefaultNodeFactory();

// Builds a node (and its children) from its archived list: "adapter" and "sections". An unknown class or a
// damaged node raises the damaged-archive error. factory nullptr: the default factory.
TOV_API RefPtr<UI_Node> UnarchiveNode(const archive::PropertyList& node, const NodeFactory* factory, int depth = 0);

// Texts in archives may be written as "(key string)"; those are localized, others stand for themselves.
TOV_API tovcore::UString LocalizeArchivedText(const tovcore::UString& text);

}  // namespace tovui::ui
