#include "plugin/VarnWavInterface.h"
#include "settings/VarnWavPrivateSettings.h"
#include "settings/VarnWavSettingsDialog.h"

namespace varn {

// The settings dialog. Cancelled unless the user accepts; only an accepted dialog gives the host a new text.
std::int32_t VarnWavInterface::editSettings(varnapi::HostAudioFormat* format, void* parentWindow,
                                            std::int64_t /*value*/, std::uint8_t* cancelled) {
  if (format == nullptr) return kResultBadArgument;  // a host without an audio format has nothing to edit
  VarnWavPrivateSettings settings = readExportSettings(*format);

  VarnWavSettingsDialog dialog(&settings);
  *cancelled = 1;
  if (dialog.run(parentWindow)) {
    format->setSettingsText(settings.toSettingsText().c_str());
    *cancelled = 0;
  }
  return kResultOk;
}

}  // namespace varn
