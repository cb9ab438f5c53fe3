/*
 * Converts the typed text to UTF-16 for settingsTextProblem, and turns a problem it reports into a
 * CLI11 error that ends with the accepted form.
 */
#include "SettingsTextOption.h"

#include <string>

#include "host/ExportTarget.h"
#include "host/HostObjects.h"

namespace varnhost {

CLI::Validator settingsTextAsTyped() {
  return CLI::Validator(
      [](std::string& text) -> std::string {
        const std::optional<std::string> problem = settingsTextProblem(utf16(text));
        if (!problem) return "";
        return *problem + "; accepted: " + kSettingsTextForm;
      },
      "", "settings text");
}

}  // namespace varnhost
