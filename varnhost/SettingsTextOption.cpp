#include "SettingsTextOption.h"

#include <string>

#include "host/ExportTarget.h"
#include "host/HostObjects.h"
#include "host/HostSampleCodec.h"

namespace varnhost {

namespace {

// The types the host has a name for are the plug-in's table, no more and no less.
bool offersSampleType(std::int32_t type) { return sampleTypeName(type) != std::to_string(type); }

}  // namespace

CLI::Validator settingsTextAsTyped() {
  return CLI::Validator(
      [](std::string& text) -> std::string {
        const std::optional<std::string> problem = settingsTextProblem(utf16(text), offersSampleType);
        if (!problem) return "";
        return *problem + "; accepted: " + kSettingsTextForm;
      },
      "", "settings text");
}

}  // namespace varnhost
