#pragma once
// The controls a dialog layout may hold. Every control is a sub-view (it may lay out children of its own).
// Archived properties that no presenter draws with here (stroke sizes, corner radius, offsets, focus drawing)
// are read past.
#include <cstdint>
#include <string>
#include <vector>

#include "tovcore/Api.h"
#include "tovcore/Text.h"
#include "tovui/Node.h"

namespace tovui::controls {

class TOV_API UI_Control : public ui::UI_SubView {
 public:
  static constexpr const char* kClassName = "tovui::controls::UI_Control";
  const char* ClassName() const override { return kClassName; }
  std::vector<std::string> ClassLayers() const override;
  void Unarchive(const ui::NodeSections& sections) override;

  bool IsEnabled() const { return enabled_; }
  void SetEnabled(bool enabled) { enabled_ = enabled; }
  bool WantsFocus() const { return wantsFocus_; }

 private:
  bool enabled_ = true;
  bool wantsFocus_ = false;
};

class TOV_API UI_Button : public UI_Control {
 public:
  static constexpr const char* kClassName = "tovui::controls::UI_Button";
  const char* ClassName() const override { return kClassName; }
  std::vector<std::string> ClassLayers() const override;
};

class TOV_API UI_TextButton : public UI_Button {
 public:
  static constexpr const char* kClassName = "tovui::controls::UI_TextButton";
  const char* ClassName() const override { return kClassName; }
  std::vector<std::string> ClassLayers() const override;
  void Unarchive(const ui::NodeSections& sections) override;

  // The localized text; GetArchivedText is the text as the layout wrote it.
  const tovcore::UString& GetText() const { return text_; }
  const tovcore::UString& GetArchivedText() const { return archivedText_; }
  std::int64_t GetTextAlignment() const { return textAlignment_; }

 private:
  tovcore::UString text_;
  tovcore::UString archivedText_;
  std::int64_t textAlignment_ = 0;
};

class TOV_API UI_StaticText : public UI_Control {
 public:
  static constexpr const char* kClassName = "tovui::controls::UI_StaticText";
  const char* ClassName() const override { return kClassName; }
  std::vector<std::string> ClassLayers() const override;
  void Unarchive(const ui::NodeSections& sections) override;

  const tovcore::UString& GetText() const { return text_; }
  const tovcore::UString& GetArchivedText() const { return archivedText_; }
  double GetFontSize() const { return fontSize_; }
  // Choice values: 0 right, 1 centre, 2 left.
  std::int64_t GetAlignment() const { return alignment_; }

 private:
  tovcore::UString text_;
  tovcore::UString archivedText_;
  double fontSize_ = 11.0;
  std::int64_t alignment_ = 2;
};

// A button that opens a menu of items; its value is the index of the current item, -1 for none.
class TOV_API UI_Popup : public UI_Button {
 public:
  static constexpr const char* kClassName = "tovui::controls::UI_Popup";
  // Popup types: how the menu opens.
  static constexpr std::int32_t kPullDown = 0;         // below the popup
  static constexpr std::int32_t kOverCurrentItem = 3;  // with the current item over the popup

  const char* ClassName() const override { return kClassName; }
  std::vector<std::string> ClassLayers() const override;
  void Unarchive(const ui::NodeSections& sections) override;

  // Appends an enabled item; returns its index.
  std::int64_t AddItem(const tovcore::UString& text);
  std::int64_t GetItemCount() const { return static_cast<std::int64_t>(items_.size()); }
  // The item's text, or an empty text for an index outside the menu.
  tovcore::UString GetItemText(std::int64_t index) const;
  void DisableItem(std::int64_t index, bool disable);
  bool IsItemEnabled(std::int64_t index) const;

  // An index outside the menu (other than -1, no current item) is ignored.
  void SetValue(std::int64_t index);
  std::int64_t GetValue() const { return value_; }

  // With the check style the menu marks the current item.
  void SetItemCheckStyle(bool checkStyle) { checkStyle_ = checkStyle; }
  bool GetItemCheckStyle() const { return checkStyle_; }
  void SetPopupType(std::int32_t type) { popupType_ = type; }
  std::int32_t GetPopupType() const { return popupType_; }
  double GetFontSize() const { return fontSize_; }

 private:
  struct Item {
    tovcore::UString text;
    bool enabled = true;
  };
  bool HasItem(std::int64_t index) const { return index >= 0 && index < GetItemCount(); }

  std::vector<Item> items_;
  std::int64_t value_ = -1;
  bool checkStyle_ = false;
  std::int32_t popupType_ = kPullDown;
  double fontSize_ = 11.0;
};

}  // namespace tovui::controls
