/*
 * Drops the nodes that are not controls, then sorts the rest by their frames.
 */
#include "ControlOrder.h"

#include <algorithm>

#include "tovui/Controls.h"

namespace tovui::ui {

std::vector<PlacedNode> ControlsInReadingOrder(std::vector<PlacedNode> placed) {
  std::erase_if(placed, [](const PlacedNode& p) { return dynamic_cast<controls::UI_Control*>(p.node) == nullptr; });
  // Equal corners keep their incoming order; top 10 comes before top 11 whatever the left edges.
  std::stable_sort(placed.begin(), placed.end(), [](const PlacedNode& a, const PlacedNode& b) {
    return a.frame.top != b.frame.top ? a.frame.top < b.frame.top : a.frame.left < b.frame.left;
  });
  return placed;
}

}  // namespace tovui::ui
