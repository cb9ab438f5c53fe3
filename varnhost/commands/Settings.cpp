// varnhost settings: the plug-in's export settings dialog (selector 15) and the settings text it gives back.
// The host decides how the dialog appears: a window when there is a display, a text dialog on the terminal
// otherwise.
#include <cstdlib>
#include <iostream>
#include <memory>
#include <string>

#include "Command.h"
#include "NumberOptions.h"
#include "SettingsTextOption.h"
#include "VarnValues.h"
#include "host/HostSession.h"
#include "host/Selectors.h"
#include "host/SystemCalls.h"
#include "tovui/DialogPresenter.h"
#include "tovui/TerminalPresenter.h"
#include "tovui/WindowPresenter.h"

namespace varnhost {

namespace {

struct SettingsOptions {
  std::string settings;
  std::int32_t formatCode = varnapi::kHostFormatFloat32;  // the host's working format
  std::string presenter = "auto";
};

// The presenter the user asked for, or for auto a window when a named display answers (DISPLAY on Linux, the
// desktop on Windows) and the terminal otherwise; nothing, with the exit code, when the one asked for cannot show the dialog.
std::unique_ptr<tovui::ui::DialogPresenter> choosePresenter(const std::string& choice, int& exitCode) {
  const bool wantWindow = choice == "window" || (choice == "auto" && sys::displayNamed());
  if (wantWindow && tovui::ui::WindowPresenter::DisplayAvailable()) {
    return std::make_unique<tovui::ui::WindowPresenter>();
  }
  if (choice == "window") {
    std::cerr << "varnhost: no display to show the dialog on (" << sys::whyNoDisplay() << ")\n";
    exitCode = kExitNoDisplay;
    return nullptr;
  }
  auto terminal = std::make_unique<tovui::ui::TerminalPresenter>();
  if (!terminal->Available()) {
    std::cerr << "varnhost: no terminal to show the dialog on (" << sys::whyNoTerminal() << ")"
              << (choice == "auto" ? ", and " + sys::whyNeitherDisplay() : "") << '\n';
    exitCode = kExitNoTerminal;
    return nullptr;
  }
  return terminal;
}

int runSettings(const GlobalOptions& options, const SettingsOptions& o) {
  int unavailable = kExitOk;
  const std::unique_ptr<tovui::ui::DialogPresenter> presenter = choosePresenter(o.presenter, unavailable);
  if (presenter == nullptr) return unavailable;

  HostSession session(options.pluginPath);
  HostFormat format(nullptr, &session.sink());
  format.sampleFormatCode = o.formatCode;
  format.settingsText = utf16(o.settings);

  const tovui::ui::ScopedDialogPresenter shown(presenter.get());
  HostSettingsDialog request(&format, nullptr, &session.sink());
  const std::int32_t result = session.call(kSelectorEditSettings, 0, &request);
  if (result != 0) {
    std::cerr << "varnhost: the plug-in refused the settings dialog (result " << result << ")\n";
    return kExitRefused;
  }
  if (request.cancelled != 0) {
    std::cout << "cancelled\n";
    return kExitCancelled;
  }
  std::cout << utf8(format.settingsText.c_str()) << '\n';
  return kExitOk;
}

const CommandRegistration kSettings{
    "settings", [](CLI::App& app, const GlobalOptions& options, int& exitCode) {
      auto* cmd = app.add_subcommand("settings",
                                     "show the plug-in's export settings dialog and print the settings text it gives "
                                     "back (\"cancelled\" when the dialog is cancelled)");
      cmd->footer(
          "Exit codes: 0 the new settings text printed; 1 the plug-in refused; 2 a usage error; 3 cancelled; "
          "4 no terminal to show the dialog on (and, for auto, no display); 5 no display for --presenter window.");
      auto o = std::make_shared<SettingsOptions>();
      cmd->add_option("--settings", o->settings,
                      "the private settings text the dialog starts from; one the plug-in would read otherwise is "
                      "refused")
          ->check(settingsTextAsTyped());
      cmd->add_option("--format-code", o->formatCode, "the host sample format code (10, 20, 30, 40)")
          ->check(wholeNumberIn(INT32_MIN, INT32_MAX))
          ->capture_default_str();
      cmd->add_option("--presenter", o->presenter,
                      "window, terminal, or auto: a window when a display answers (DISPLAY on Linux), else the "
                      "terminal")
          ->check(CLI::IsMember({"auto", "window", "terminal"}))
          ->capture_default_str();
      cmd->callback([&options, &exitCode, o] { exitCode = runSettings(options, *o); });
    }};

}  // namespace
}  // namespace varnhost
