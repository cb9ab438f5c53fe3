#pragma once
// The check of a --settings option: the text as the plug-in will read it, or a usage error that says what the
// plug-in would read otherwise and the form it accepts (CLI11 puts the option's name in front).
#include <CLI/CLI.hpp>

namespace varnhost {

CLI::Validator settingsTextAsTyped();

}  // namespace varnhost
