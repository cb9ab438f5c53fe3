// `varnhost settings` with the terminal dialog, typed at through a tmux pane: what the screen shows, the keys
// that move, pick and confirm, and the settings text the host prints.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "TestFiles.h"
#include "TmuxPane.h"

namespace {

using namespace std::chrono_literals;
using varntest::runCommand;
using varntest::shellQuote;
using varntest::varnhostCommand;

using varntest::Pane;

// A file that does not exist or holds nothing gives an empty string rather than an error.
std::string readText(const std::filesystem::path& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

class SettingsTerminal : public ::testing::Test {
 protected:
  void SetUp() override { varntest::requireTool("tmux"); }

  // Runs the dialog in a pane, types the keys once it shows, and returns what the host printed, its status, and
  // the screen as it was before each key.
  struct Outcome {
    // Standard output and standard error together, since the pane's command sends both to one
    // file.
    std::string out;
    // Text as echo wrote it, with its newline, so success is "0\n" and not "0".
    std::string status;
    // Entry i is the screen just before key i, so the effect of key i is seen in entry i + 1 and
    // nothing is kept after the last key.
    std::vector<std::string> screens;
  };
  // The checks here are EXPECT, not ASSERT, because ASSERT can only leave a function that returns
  // void; after a failed start the keys are still sent and an Outcome still comes back.
  Outcome type(const std::string& arguments, const std::vector<std::string>& keys) {
    const std::string out = scratch.path("out").string();
    const std::string status = scratch.path("status").string();
    // Standard output goes to a file, so the dialog has to reach the pane by another way than
    // stdout. Without DISPLAY the automatic choice of presenter has no window to open. The status
    // is written only after the host has ended, and the sleep keeps the pane's command running
    // after that.
    const Pane pane("env -u DISPLAY " + varnhostCommand() + " settings " + arguments + " >" + shellQuote(out) +
                    " 2>&1; echo $? >" + shellQuote(status) + "; sleep 30");
    EXPECT_TRUE(pane.started());
    EXPECT_TRUE(pane.waitFor("WAV Settings")) << pane.screen();
    Outcome outcome;
    for (const std::string& key : keys) {
      // Taken before the key goes out, because the last key usually closes the dialog.
      outcome.screens.push_back(pane.screen());
      pane.keys({key});
    }
    for (int i = 0; i < 200 && readText(status).empty(); ++i) std::this_thread::sleep_for(50ms);
    outcome.out = readText(out);
    outcome.status = readText(status);
    return outcome;
  }

  varntest::ScratchDir scratch;
};

TEST_F(SettingsTerminal, ShowsTheDialogWithItsPopupList) {
  // Space opens the list, the first Escape closes only the list, and the second cancels the
  // dialog. Entries 0, 1 and 2 of the screens are therefore closed, open and closed again.
  const Outcome outcome = type("--format-code 40 --settings 'SampleType:0:3;'", {"Space", "Escape", "Escape"});
  const std::string& screen = outcome.screens.at(1);  // the list is open
  for (const char* line : {"Sample Type:", "4GB Plus Support:", "[ OK ]", "[ Cancel ]", "RF64 Format",
                           "8-bit Integer  (unavailable)", "16-bit Integer  (unavailable)",
                           "24-bit Integer  (unavailable)", "› ✓ 24.0 Floating Point (Legacy Cantrel Format)"}) {
    EXPECT_NE(screen.find(line), std::string::npos) << line << " not on\n" << screen;
  }
  // For format code 40 the 20-bit type is left out of the list altogether, not shown as
  // unavailable.
  EXPECT_EQ(screen.find("20-bit"), std::string::npos);
  // Of the integer types, 32-bit is not among those marked unavailable for this format code.
  EXPECT_EQ(screen.find("32-bit Integer  (unavailable)"), std::string::npos);
  EXPECT_EQ(outcome.screens.at(2).find("(unavailable)"), std::string::npos) << "Escape closes the list";
  EXPECT_EQ(outcome.out, "cancelled\n");
}

// The printed text names all three settings even when the arguments gave one or none. In the first
// case the list opens on type 3, two Ups and Enter pick 61, Tab moves on to the large-file
// setting, Right takes it from 0 to 1, and the last Enter confirms. In the third, format code 20
// turns the given 61 into 40, and neither Right nor Down moves away from it. A cancelled dialog
// prints "cancelled" with status 3, even after Right was pressed.
TEST_F(SettingsTerminal, KeysPickConfirmOrCancel) {
  struct Case {
    const char* what;
    std::string arguments;
    std::vector<std::string> keys;
    std::string out;
    std::string status;
  };
  // clang-format off
  const Case cases[] = {
      {"pick from the list, change the large-file mode, Enter", "--format-code 40 --settings 'SampleType:0:3;'",
       {"Space", "Up", "Up", "Enter", "Tab", "Right", "Enter"},
       "Compression:0:0;LargeFileSupport:0:1;SampleType:0:61;\n", "0\n"},
      {"Left and Right skip disabled items", "--format-code 40", {"Left", "Right", "Right", "Enter"},
       "Compression:0:0;LargeFileSupport:0:0;SampleType:0:60;\n", "0\n"},
      {"a short type offers nothing else", "--format-code 20 --settings 'SampleType:0:61;'", {"Right", "Space", "Down", "Enter", "Enter"},
       "Compression:0:0;LargeFileSupport:0:0;SampleType:0:40;\n", "0\n"},
      {"Space on OK presses it", "--format-code 40 --settings 'LargeFileSupport:0:1;'", {"Tab", "Tab", "Space"},
       "Compression:0:0;LargeFileSupport:0:1;SampleType:0:1;\n", "0\n"},
      {"Enter on Cancel cancels", "--format-code 40", {"Right", "BTab", "Enter"}, "cancelled\n", "3\n"},
      {"Ctrl-C cancels", "--format-code 40", {"Right", "C-c"}, "cancelled\n", "3\n"},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Outcome outcome = type(c.arguments, c.keys);
    // The screen shown on failure is the one before the last key; back() needs at least one key in
    // each case.
    EXPECT_EQ(outcome.out, c.out) << outcome.screens.back();
    EXPECT_EQ(outcome.status, c.status);
  }
}

// The statuses tell the two failures apart: 4 when no terminal can be used, 5 when the window
// presenter has no display. With neither at hand, "auto" gives 4. The second case sets DISPLAY and
// still gets 4, for a presenter asked for by name.
TEST_F(SettingsTerminal, WithoutATerminalOrADisplayEachHasItsExitCode) {
  struct Case {
    const char* environment;
    const char* presenter;
    int status;
    // Looked for anywhere in standard error, so a case may give just the start of a longer
    // message.
    const char* message;
  };
  // Display :999 has no server here: nothing answers there.
  // clang-format off
  const Case cases[] = {
      {"env -u DISPLAY", "auto", 4, "no terminal to show the dialog on (/dev/tty cannot be opened as a terminal), "
                                    "and no display"},
      {"env DISPLAY=:999", "terminal", 4, "no terminal to show the dialog on"},
      {"env DISPLAY=:999", "window", 5, "no display to show the dialog on (DISPLAY is :999, which does not answer)"},
      {"env -u DISPLAY", "window", 5, "no display to show the dialog on (DISPLAY is not set)"},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.environment) + " --presenter " + c.presenter);
    // setsid starts the host in a session without a controlling terminal, so /dev/tty cannot be
    // opened even when the tests themselves run in one.
    const auto result = runCommand(std::string(c.environment) + " setsid " + varnhostCommand() +
                                   " settings --presenter " + c.presenter + " </dev/null");
    EXPECT_EQ(result.status, c.status);
    // The reason goes to standard error alone; a caller reading the settings from standard output
    // gets nothing, not even "cancelled".
    EXPECT_EQ(result.out, "");
    EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
  }
}

}  // namespace
