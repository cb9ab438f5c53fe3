/*
 * Restores dialog controls from an archive that keeps a separate property layer for each class.
 * Each Unarchive here runs its base class first and then reads its own layer; when that layer is
 * absent, the class's own members stay as they were. ClassLayers follows the same chain to list
 * the layer names, most derived class first. The popup also holds items and a selected index, and
 * checks indexes with HasItem before using them.
 */
#include "tovui/Controls.h"

#include <tuple>

namespace tovui::controls {

namespace {

// The name goes in front of the base class's list, so a popup yields its own name, then those of
// UI_Button and UI_Control, then the UI_SubView layers.
std::vector<std::string> withLayer(const char* layer, std::vector<std::string> below) {
  below.insert(below.begin(), layer);
  return below;
}

// A choice is archived as a compound whose "selected" entry holds the number. Without such a
// compound the result is the fallback.
std::int64_t choice(const archive::PropertyList& layer, const char* key, std::int64_t fallback) {
  const archive::PropertyList* compound = archive::GetCompound(layer, key, archive::kApTypeChoice);
  return compound != nullptr ? archive::GetInteger(*compound, "selected", fallback) : fallback;
}

// The archived text and its localization.
std::pair<tovcore::UString, tovcore::UString> texts(const archive::PropertyList& layer) {
  tovcore::UString archived = archive::GetUString(layer, "text");
  return {archived, ui::LocalizeArchivedText(archived)};
}

}  // namespace

std::vector<std::string> UI_Control::ClassLayers() const { return withLayer(kClassName, UI_SubView::ClassLayers()); }

void UI_Control::Unarchive(const ui::NodeSections& sections) {
  UI_SubView::Unarchive(sections);
  if (const archive::PropertyList* layer = sections.Layer(kClassName)) {
    enabled_ = archive::GetBool(*layer, "enabled", true);
    wantsFocus_ = archive::GetBool(*layer, "wantsFocus", false);
  }
}

std::vector<std::string> UI_Button::ClassLayers() const { return withLayer(kClassName, UI_Control::ClassLayers()); }

std::vector<std::string> UI_TextButton::ClassLayers() const { return withLayer(kClassName, UI_Button::ClassLayers()); }

void UI_TextButton::Unarchive(const ui::NodeSections& sections) {
  UI_Button::Unarchive(sections);
  if (const archive::PropertyList* layer = sections.Layer(kClassName)) {
    // Both members are set from one pair, so the shown text always belongs to the archived text
    // beside it.
    std::tie(archivedText_, text_) = texts(*layer);
    textAlignment_ = choice(*layer, "textAlignment", 1);
  }
}

std::vector<std::string> UI_StaticText::ClassLayers() const { return withLayer(kClassName, UI_Control::ClassLayers()); }

void UI_StaticText::Unarchive(const ui::NodeSections& sections) {
  UI_Control::Unarchive(sections);
  if (const archive::PropertyList* layer = sections.Layer(kClassName)) {
    std::tie(archivedText_, text_) = texts(*layer);
    fontSize_ = archive::GetNumber(*layer, "fontSize", 11.0);
    alignment_ = choice(*layer, "alignment", 2);
  }
}

std::vector<std::string> UI_Popup::ClassLayers() const { return withLayer(kClassName, UI_Button::ClassLayers()); }

void UI_Popup::Unarchive(const ui::NodeSections& sections) {
  UI_Button::Unarchive(sections);
  if (const archive::PropertyList* layer = sections.Layer(kClassName)) {
    fontSize_ = archive::GetNumber(*layer, "fontSize", 11.0);
    popupType_ = static_cast<std::int32_t>(choice(*layer, "popupType", kPullDown));
    // Items are appended in archive order, so an item's index follows from its place in the array.
    for (const tovcore::UString& item : archive::GetUStringArray(*layer, "items")) {
      AddItem(ui::LocalizeArchivedText(item));
    }
  }
}

// Returns the index of the new item, which starts enabled: added to a list of two, it gets 3 - 1 =
// 2.
std::int64_t UI_Popup::AddItem(const tovcore::UString& text) {
  items_.push_back({text, true});
  return GetItemCount() - 1;
}

// An unknown index gives an empty string, the same result as an item whose text is empty.
tovcore::UString UI_Popup::GetItemText(std::int64_t index) const {
  return HasItem(index) ? items_[static_cast<std::size_t>(index)].text : tovcore::UString();
}

void UI_Popup::DisableItem(std::int64_t index, bool disable) {
  if (HasItem(index)) items_[static_cast<std::size_t>(index)].enabled = !disable;
}

// HasItem has to come first, since it guards the subscript; an unknown index counts as not
// enabled.
bool UI_Popup::IsItemEnabled(std::int64_t index) const {
  return HasItem(index) && items_[static_cast<std::size_t>(index)].enabled;
}

// -1 is accepted although it names no item. Any other index without an item leaves the old value
// in place, and a disabled item can still be set.
void UI_Popup::SetValue(std::int64_t index) {
  if (index == -1 || HasItem(index)) value_ = index;
}

}  // namespace tovui::controls
