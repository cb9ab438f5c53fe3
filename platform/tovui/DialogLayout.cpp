/*
 * Copies the visible part of the node tree into boxes, grows the boxes to the widths the callback
 * asks for, and flattens them into a list of frames. The nodes themselves are only read: archived
 * keeps the bounds they came with, and rect takes the changes. Growth runs bottom up in fit, which
 * calls widen to pass spare width back down. Placing comes last, as it turns parent-relative
 * positions into absolute ones.
 */
#include "tovui/DialogLayout.h"

#include <algorithm>
#include <numeric>

#include "tovui/Dialog.h"

namespace tovui::ui {

namespace {

struct Box {
  UI_Node* node;
  UI_Rect archived;
  UI_Rect rect;  // relative to the parent, as laid out
  std::vector<Box> kids;
};

// A hidden child is left out with its whole subtree, so it neither asks for width nor appears in
// the result.
Box boxFor(UI_Node* node) {
  Box box{node, node->GetBounds(), node->GetBounds(), {}};
  for (std::size_t i = 0; i < node->ChildCount(); ++i) {
    UI_Node* child = node->GetChild(i);
    if (child != nullptr && child->IsVisible()) box.kids.push_back(boxFor(child));
  }
  return box;
}

const UI_SubView* autoLayoutView(const Box& box) {
  const auto* view = dynamic_cast<const UI_SubView*>(box.node);
  return view != nullptr && view->AutoLayout() ? view : nullptr;
}

std::int32_t grownBy(const Box& box) { return box.rect.width - box.archived.width; }

// Widening from outside: a row keeps its children at its right edge, a scaling column widens them all.
void widen(Box& box, std::int32_t extra) {
  if (extra <= 0) return;
  box.rect.width += extra;
  const UI_SubView* view = autoLayoutView(box);
  if (view == nullptr) return;
  for (Box& kid : box.kids) {
    if (view->AutoLayoutHorizontal()) {
      kid.rect.left += extra;
    } else if (view->AutoLayoutScaleChildren()) {
      widen(kid, extra);
    }
  }
}

// Growing from inside: what the content needs, bottom up.
void fit(Box& box, const WidthNeed& widthNeed) {
  if (box.kids.empty()) {
    box.rect.width = std::max(box.rect.width, widthNeed(*box.node));
    return;
  }
  // Children come first, because both branches below read their final widths.
  for (Box& kid : box.kids) fit(kid, widthNeed);
  const UI_SubView* view = autoLayoutView(box);
  if (view != nullptr && view->AutoLayoutHorizontal()) {
    std::vector<std::size_t> order(box.kids.size());
    std::iota(order.begin(), order.end(), 0);
    // The order comes from the archived positions, since children need not be stored from left to
    // right.
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
      return box.kids[a].archived.left < box.kids[b].archived.left;
    });
    // Each child moves by the growth of those before it. With children at 0 (width 50) and 60,
    // growing the first to 70 moves the second to 80 and widens the row by 20.
    std::int32_t shift = 0;
    for (std::size_t index : order) {
      box.kids[index].rect.left += shift;
      shift += grownBy(box.kids[index]);
    }
    box.rect.width += shift;
    return;
  }
  std::int32_t oldRight = 0;
  for (const Box& kid : box.kids) oldRight = std::max(oldRight, kid.archived.right());
  std::int32_t newRight = 0;
  for (const Box& kid : box.kids) newRight = std::max(newRight, kid.rect.right());
  // Only growth past the old right edge counts, which keeps the right margin: edge 90 in a box of
  // 100, moved to 110, gives a box of 120.
  const std::int32_t dx = std::max(0, newRight - oldRight);
  box.rect.width += dx;
  if (view != nullptr && view->AutoLayoutScaleChildren()) {
    // Growth a child already has is taken off: with dx 20, a child that grew by 5 gets 15 more,
    // and widen ignores a negative rest.
    for (Box& kid : box.kids) widen(kid, dx - grownBy(kid));
  }
}

void place(const Box& box, UI_Point origin, int depth, std::vector<PlacedNode>& out) {
  const UI_Rect frame{origin.x + box.rect.left, origin.y + box.rect.top, box.rect.width, box.rect.height};
  out.push_back({box.node, frame, depth});
  for (const Box& kid : box.kids) place(kid, {frame.left, frame.top}, depth + 1, out);
}

}  // namespace

std::vector<PlacedNode> LayOutDialog(const UI_Dialog& dialog, const WidthNeed& widthNeed) {
  std::vector<PlacedNode> out;
  UI_Node* root = dialog.GetRoot();
  if (root == nullptr || !root->IsVisible()) return out;
  Box box = boxFor(root);
  fit(box, widthNeed);
  // The root's own position is the dialog's place on its parent; its content starts at the window's corner.
  box.rect.left = 0;
  box.rect.top = 0;
  place(box, {0, 0}, 0, out);
  return out;
}

}  // namespace tovui::ui
