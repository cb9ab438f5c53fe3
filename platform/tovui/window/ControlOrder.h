#pragma once
// The order in which a window presenter creates a dialog's controls, which is also the order the focus moves
// in with Tab.
#include <vector>

#include "tovui/DialogLayout.h"

namespace tovui::ui {

// The placed nodes that are controls, in reading order: top to bottom, then left to right.
std::vector<PlacedNode> ControlsInReadingOrder(std::vector<PlacedNode> placed);

}  // namespace tovui::ui
