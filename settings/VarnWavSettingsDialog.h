#pragma once
// The export settings dialog: the sample type and how files beyond 4 GB are written. One object per dialog, on
// the caller's stack; it edits a settings record that outlives it.
#include <cstdint>
#include <map>

#include "settings/VarnWavPrivateSettings.h"
#include "tovui/Controls.h"
#include "tovui/Dialog.h"
#include "tovui/RefCounted.h"

namespace varn {

class VarnWavSettingsDialog {
 public:
  explicit VarnWavSettingsDialog(VarnWavPrivateSettings* settings) : settings_(settings) {}
  VarnWavSettingsDialog(const VarnWavSettingsDialog&) = delete;
  VarnWavSettingsDialog& operator=(const VarnWavSettingsDialog&) = delete;

  // Builds, shows and reads the dialog; true when the user accepted and the record was updated.
  bool run(void* parentWindow);
  // One item of the sample-type popup: current when it is the record's type, enabled when the record allows it.
  void addSampleTypeItem(std::int32_t sampleType);

 private:
  // The layout's node with that id as a T; a missing node or one of another class is the host's
  // InvalidTypeConversion error.
  template <class T>
  tovui::RefPtr<T> getNodeAs(const char* id) const;

  // Declared first so that it is released last, after the controls that live in it.
  tovui::RefPtr<tovui::ui::UI_ArchivedDialog> dialog_;
  tovui::RefPtr<tovui::controls::UI_Popup> sampleTypePopup_;
  tovui::RefPtr<tovui::controls::UI_Popup> largeFilePopup_;
  VarnWavPrivateSettings* settings_;                // not owned
  std::map<std::int64_t, std::int32_t> itemTypes_;  // sample-type popup item index → SampleType
};

}  // namespace varn
