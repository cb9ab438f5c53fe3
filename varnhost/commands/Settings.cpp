// varnhost settings: the plug-in's export settings dialog (selector 15) and the settings text it gives back.
// The host decides how the dialog appears: a window when there is a display, a text dialog on the terminal
// otherwise.
#include <cstdlib>
#include <iostream>
#include <memory>
#include <string>

#include "Command.h"
#include "host/HostSession.h"
#include "tovui/DialogPresenter.h"
#include "tovui/TerminalPresenter.h"
#include "tovui/WindowPresenter.h"
#include "host/Selectors.h"

namespace varnhost {

namespace {

struct SettingsOptions {
  std::string settings;
  std::int32_t formatCode = 40;  // the host's working format: 32-bit float
  std::string presenter = "auto";
};

std::unique_ptr<tovui::ui::DialogPresenter> choosePresenter(const std::string& choice) {
  const char* display = std::getenv("DISPLAY");
  const bool window = choice == "window" || (choice == "auto" && display != nullptr && *display != '\0' &&
                                             tovui::ui::WindowPresenter::DisplayAvailable());
  if (window) return std::make_unique<tovui::ui::WindowPresenter>();
  return std::make_unique<tovui::ui::TerminalPresenter>();
}

int runSettings(const GlobalOptions& options, const SettingsOptions& o) {
  HostSession session(options.pluginPath);
  HostFormat format(nullptr, &session.sink());
  format.sampleFormatCode = o.formatCode;
  format.settingsText = utf16(o.settings);

  const std::unique_ptr<tovui::ui::DialogPresenter> presenter = choosePresenter(o.presenter);
  const tovui::ui::ScopedDialogPresenter shown(presenter.get());
  HostSettingsDialog request(&format, nullptr, &session.sink());
  const std::int32_t result = session.call(kSelectorEditSettings, 0, &request);
  if (result != 0) {
    std::cerr << "varnhost: the plug-in refused the settings dialog (result " << result << ")\n";
    return kExitRefused;
  }
  if (request.cancelled != 0) {
    std::cout << "cancelled\n";
    return kExitRefused;
  }
  std::cout << utf8(format.settingsText.c_str()) << '\n';
  return kExitOk;
}

const CommandRegistration kSettings{"settings", [](CLI::App& app, const GlobalOptions& options, int& exitCode) {
  auto* cmd = app.add_subcommand("settings",
                                 "show the plug-in's export settings dialog and print the settings text it gives "
                                 "back (\"cancelled\" and exit 1 when the dialog is cancelled)");
  auto o = std::make_shared<SettingsOptions>();
  cmd->add_option("--settings", o->settings, "the private settings text the dialog starts from");
  cmd->add_option("--format-code", o->formatCode, "the host sample format code (10, 20, 30, 40)")
      ->capture_default_str();
  cmd->add_option("--presenter", o->presenter,
                  "window, terminal, or auto: a window when DISPLAY names a display, else the terminal")
      ->check(CLI::IsMember({"auto", "window", "terminal"}))
      ->capture_default_str();
  cmd->callback([&options, &exitCode, o] { exitCode = runSettings(options, *o); });
}};

}  // namespace
}  // namespace varnhost
