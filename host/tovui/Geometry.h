#pragma once
#include <cstdint>

namespace tovui::ui {

struct UI_Point {
  std::int32_t x = 0;
  std::int32_t y = 0;
  friend bool operator==(const UI_Point&, const UI_Point&) = default;
};

// Left, top, width, height; a node's bounds are relative to its parent.
struct UI_Rect {
  std::int32_t left = 0;
  std::int32_t top = 0;
  std::int32_t width = 0;
  std::int32_t height = 0;
  std::int32_t right() const { return left + width; }
  std::int32_t bottom() const { return top + height; }
  friend bool operator==(const UI_Rect&, const UI_Rect&) = default;
};

}  // namespace tovui::ui
