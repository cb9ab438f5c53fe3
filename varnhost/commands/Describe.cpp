// varnhost describe: the plug-in's identity as it tells it.
#include <iostream>
#include <nlohmann/json.hpp>

#include "Command.h"
#include "host/HostSession.h"

namespace varnhost {

namespace {

// The separator depends on whether the result is still empty, so {"wav", "w64"} gives "wav, w64"
// and an empty list gives an empty string.
std::string joined(const std::vector<std::string>& items) {
  std::string out;
  for (const std::string& item : items) out += (out.empty() ? "" : ", ") + item;
  return out;
}

const CommandRegistration kDescribe{
    "describe", [](CLI::App& app, const GlobalOptions& options, int& exitCode) {
      auto* cmd =
          app.add_subcommand("describe", "print the plug-in's identifier, name, version, format name and extensions");
      auto json = std::make_shared<bool>(false);
      cmd->add_flag("--json", *json, "print one JSON object");
      // The plug-in is loaded in here, so only when this subcommand is chosen, and the session
      // lasts until the output is written.
      cmd->callback([&options, &exitCode, json] {
        HostSession session(options.pluginPath);
        const HostPlugInInfo& info = session.info();
        // Just the first import format supplies the name and import extensions, and the first
        // export format the export extensions; a plug-in without one gets empty values instead of
        // an access past the end.
        const std::string formatName = info.importFormats.empty() ? "" : utf8(info.importFormats[0].name.c_str());
        const std::vector<std::string> importExt =
            info.importFormats.empty() ? std::vector<std::string>{} : info.importFormats[0].extensions;
        const std::vector<std::string> exportExt =
            info.exportFormats.empty() ? std::vector<std::string>{} : info.exportFormats[0].extensions;
        const std::optional<std::string> version = session.moduleVersion();
        if (*json) {
          // A list of pairs that each start with a string becomes an object, while the two
          // interface version parts become an array. A missing version is null here and "(none)"
          // in the text form. The library sorts the keys, so they are not printed in this order.
          nlohmann::json out{{"identifier", info.identifier},
                             {"version", version ? nlohmann::json(*version) : nlohmann::json()},
                             {"name", utf8(info.displayName.c_str())},
                             {"formatName", formatName},
                             {"interfaceVersion", {info.version.first, info.version.second}},
                             {"importExtensions", importExt},
                             {"exportExtensions", exportExt}};
          std::cout << out.dump(2) << '\n';
        } else {
          std::cout << "identifier:        " << info.identifier << '\n'
                    << "name:              " << utf8(info.displayName.c_str()) << '\n'
                    << "version:           " << version.value_or("(none)") << '\n'
                    << "format:            " << formatName << '\n'
                    << "import extensions: " << joined(importExt) << '\n'
                    << "export extensions: " << joined(exportExt) << '\n';
        }
        exitCode = kExitOk;
      });
    }};

}  // namespace
}  // namespace varnhost
