#pragma once
// Where each node of a dialog goes once its texts are measured. Presenters draw with fonts the layout's author
// did not know, so a text that needs more room than its archived bounds widens its node; auto-layout views
// pass that on: a row moves the nodes after the wider one along and grows, a column grows and, when it scales
// its children, widens them all; a row widened from outside keeps its children at its right edge.
#include <cstdint>
#include <functional>
#include <vector>

#include "tovcore/Api.h"
#include "tovui/Geometry.h"
#include "tovui/Node.h"

namespace tovui::ui {

class UI_Dialog;

struct PlacedNode {
  UI_Node* node;
  UI_Rect frame;  // in the dialog's coordinates: the root's top left corner is 0, 0
  int depth;      // 0 for the root
};

// The width a presenter needs for a node, or 0 when its archived width will do. Asked for nodes without children.
using WidthNeed = std::function<std::int32_t(const UI_Node&)>;

// Every visible node, parents before their children, in archive order.
TOV_API std::vector<PlacedNode> LayOutDialog(const UI_Dialog& dialog, const WidthNeed& widthNeed);

}  // namespace tovui::ui
