/*
 * Shows the WAV export settings in a modal dialog and copies the choices back to the settings
 * record when the user confirms. run builds the dialog first, because getNodeAs searches it for
 * the controls, and then fills the sample-type popup through addSampleTypeItem. That method notes
 * in itemTypes_ which type each popup index stands for, and run reads the map after the dialog
 * closes to turn the chosen index back into a type.
 */
#include "settings/VarnWavSettingsDialog.h"

#include "Common/Module/Module.h"
#include "pell/App.h"
#include "tovcore/Error.h"
#include "tovcore/Localizer.h"

namespace varn {

namespace {

using tovui::controls::UI_Button;
using tovui::controls::UI_Popup;

constexpr const char* kLayoutName = "FormatOptions";
constexpr const char* kTitleKey = "$$$/varn/VarnWavSettingsDialog/WavSettings=WAV Settings";
constexpr const char* kSampleTypePopupID = "SampleTypePopupID";
constexpr const char* kLargeFilePopupID = "4GBPlusSupportPopupID";
constexpr const char* kOKButtonID = "OKButtonID";
constexpr const char* kCancelButtonID = "CancelButtonID";

// run adds no items to the large-file popup, so these values must match the items it already has.
constexpr std::int64_t kRF64Item = 0;
constexpr std::int64_t kMultipleDataChunksItem = 1;

}  // namespace

template <class T>
tovui::RefPtr<T> VarnWavSettingsDialog::getNodeAs(const char* id) const {
  // Needs dialog_ to be set. A failed lookup ends in the error below, which is why run uses the
  // returned controls without checking them.
  tovui::RefPtr<T> node = tovui::DynamicRefCast<T>(dialog_->GetNodeForID(id));
  if (!node) {
    tovcore::ThrowError(1, "$$$/tovcore/utility/Error/InvalidTypeConversion=Invalid type conversion.", 105, 21, true,
                        {}, {}, {}, {});
  }
  return node;
}

bool VarnWavSettingsDialog::run(void* parentWindow) {
  pell::app::Workspace* workspace = pell::app::App::GetApp()->GetWorkspace();
  tovui::OS_ResourceManager* resources = getResourceManager();
  const tovcore::UString title = tovcore::Localizer::Get().Localize(kTitleKey);
  dialog_ = tovui::MakeRef<tovui::ui::UI_ArchivedDialog>(workspace->GetDrawingSupplier(), resources, kLayoutName, title,
                                                         parentWindow, true, false, tovui::ui::UI_Point{0, 0}, nullptr,
                                                         false, tovui::ui::UI_WindowLevel{1});

  sampleTypePopup_ = getNodeAs<UI_Popup>(kSampleTypePopupID);
  sampleTypePopup_->SetPopupType(UI_Popup::kOverCurrentItem);
  sampleTypePopup_->SetItemCheckStyle(true);
  // A record whose type is not offered gets no item here, so nothing in this loop makes an item
  // current.
  for (const SampleTypeInfo& row : sampleTypes()) {
    if (row.offered) addSampleTypeItem(row.type);
  }

  largeFilePopup_ = getNodeAs<UI_Popup>(kLargeFilePopupID);
  largeFilePopup_->SetItemCheckStyle(true);
  // Any value but kMultipleDataChunks shows as RF64: a record holding 7 selects item 0, and
  // accepting the dialog then stores kRF64Format.
  largeFilePopup_->SetValue(settings_->largeFileSupport() == kMultipleDataChunks ? kMultipleDataChunksItem : kRF64Item);

  const tovui::RefPtr<UI_Button> okButton = getNodeAs<UI_Button>(kOKButtonID);
  dialog_->SetOkButton(okButton.get());
  const tovui::RefPtr<UI_Button> cancelButton = getNodeAs<UI_Button>(kCancelButtonID);
  dialog_->SetCancelButton(cancelButton.get());
  tovui::ui::FlipNodePositionsOnMac(okButton.get(), cancelButton.get());

  dialog_->RunModal();
  // The record is written only below this point, so any other result, or an error while building
  // the dialog, leaves it unchanged.
  if (dialog_->GetResult() != tovui::ui::kDialogResultOK) return false;

  // An index that belongs to no added item keeps the record's sample type.
  const auto chosen = itemTypes_.find(sampleTypePopup_->GetValue());
  if (chosen != itemTypes_.end()) settings_->setSampleType(chosen->second);
  settings_->setLargeFileSupport(largeFilePopup_->GetValue() == kMultipleDataChunksItem ? kMultipleDataChunks
                                                                                        : kRF64Format);
  return true;
}

// Needs sampleTypePopup_ to be set. The map is keyed by the index AddItem returns, not by the
// table row, because rows that are not offered are skipped.
void VarnWavSettingsDialog::addSampleTypeItem(std::int32_t sampleType) {
  const std::int64_t index = sampleTypePopup_->AddItem(sampleTypeName(sampleType));
  itemTypes_[index] = sampleType;
  if (settings_->sampleType() == sampleType) sampleTypePopup_->SetValue(index);
  // The flag is inverted, as true disables. With kSInt24 in the record, the kSInt16 item is
  // disabled, since such a type can only be replaced by itself.
  sampleTypePopup_->DisableItem(index, !settings_->isSampleTypeSelectable(static_cast<std::uint32_t>(sampleType)));
}

}  // namespace varn
