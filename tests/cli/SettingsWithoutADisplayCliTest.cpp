// A settings window asked for where none can be shown: the reason is given in the words of the platform the
// varnhost under test runs on (DISPLAY on Linux; on Windows, which has no DISPLAY, the desktop). `make
// windows-check` runs it against varnhost.exe under Wine, which without an X display has no desktop to show.
#include <gtest/gtest.h>

#include <string>

#include "ExportFiles.h"
#include "TestFiles.h"

namespace varntest {
namespace {

TEST(SettingsWithoutADisplay, AWindowAskedForSaysWhyInThePlatformsWords) {
  const bool windowsHost = varnhostCommand().find(".exe") != std::string::npos;
  const std::string reason =
      windowsHost ? "this process has no visible desktop to show a window on" : "DISPLAY is not set";
  const CommandResult run =
      runCommand("env -u DISPLAY " + varnhostCommand() + " settings --presenter window </dev/null");
  EXPECT_EQ(run.status, 5);
  EXPECT_EQ(run.out, "");
  EXPECT_NE(run.err.find("no display to show the dialog on (" + reason + ")"), std::string::npos) << run.err;
}

}  // namespace
}  // namespace varntest
