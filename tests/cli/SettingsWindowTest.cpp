// `varnhost settings` with the real dialog window on a virtual X display: the window is driven with synthetic
// keyboard and mouse input (xdotool), photographed (the screenshots stay in the build tree under
// test-artifacts/), and the settings text the host prints is checked.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "TestFiles.h"

namespace {

using namespace std::chrono_literals;
using varntest::runCommand;
using varntest::shellQuote;
using varntest::varnhostCommand;

std::string readText(const std::filesystem::path& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// A shell command running beside the test; stopped (by its own pid) when the object goes.
class Background {
 public:
  explicit Background(const std::string& command) : pid_(::fork()) {
    if (pid_ == 0) {
      ::execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
      ::_exit(127);
    }
  }
  ~Background() {
    if (pid_ > 0 && !finished_) {
      ::kill(pid_, SIGTERM);
      ::waitpid(pid_, nullptr, 0);
    }
  }
  Background(const Background&) = delete;
  Background& operator=(const Background&) = delete;

  // The exit status, or -1 when it is still running after the timeout.
  int wait(std::chrono::milliseconds timeout) {
    for (auto waited = 0ms; waited < timeout; waited += 50ms) {
      int status = 0;
      if (::waitpid(pid_, &status, WNOHANG) == pid_) {
        finished_ = true;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
      }
      std::this_thread::sleep_for(50ms);
    }
    return -1;
  }

 private:
  pid_t pid_;
  bool finished_ = false;
};

// An Xvfb server of its own, on the first free display number it finds.
class VirtualDisplay {
 public:
  // resets: a server that resets when its last client leaves, as X servers do by default, and refuses
  // connections meanwhile; without it (-noreset) the test's own probes never race against a reset.
  explicit VirtualDisplay(const varntest::ScratchDir& scratch, bool resets = false)
      : numberFile_(scratch.path("display")),
        server_(std::string("exec Xvfb -displayfd 3 ") + (resets ? "" : "-noreset ") +
                "-screen 0 800x600x24 -nolisten tcp 3>" + shellQuote(numberFile_.string()) + " 2>/dev/null") {
    for (int i = 0; i < 200 && name_.empty(); ++i) {
      const std::string number = readText(numberFile_);
      if (!number.empty() && number.back() == '\n') name_ = ":" + number.substr(0, number.size() - 1);
      std::this_thread::sleep_for(50ms);
    }
    // Ready when a client gets an answer.
    for (int i = 0; i < 100 && !name_.empty(); ++i) {
      if (run("xdotool getdisplaygeometry").status == 0) break;
      std::this_thread::sleep_for(50ms);
    }
  }
  const std::string& name() const { return name_; }
  // Runs a command against this display.
  varntest::CommandResult run(const std::string& command) const {
    return runCommand("DISPLAY=" + name_ + " " + command);
  }

 private:
  std::filesystem::path numberFile_;
  Background server_;
  std::string name_;
};

struct Geometry {
  int x = 0, y = 0, width = 0, height = 0;
};

class SettingsWindow : public ::testing::Test {
 protected:
  explicit SettingsWindow(bool resets = false) : display(scratch, resets) {}

  void SetUp() override {
    for (const char* tool : {"Xvfb", "xdotool", "import", "convert"}) varntest::requireTool(tool);
    std::filesystem::create_directories(artifacts());
  }

  static std::filesystem::path artifacts() { return std::filesystem::path(VARNWAV_BINARY_DIR) / "test-artifacts"; }

  // Starts `varnhost settings` with the window presenter, waits for its window and gives it the keyboard.
  std::unique_ptr<Background> openDialog(const std::string& arguments, const std::string& presenter = "window") {
    if (display.name().empty()) {
      ADD_FAILURE() << "Xvfb did not start";
      return nullptr;
    }
    // Under LeakSanitizer: fontconfig keeps the toolkit's font caches to the end of the process; they are
    // neither ours nor a growing leak.
    const std::filesystem::path suppressions = scratch.path("lsan-suppressions");
    std::ofstream(suppressions) << "leak:libfontconfig.so\n";
    auto host = std::make_unique<Background>(
        "LSAN_OPTIONS=suppressions=" + shellQuote(suppressions.string()) + " DISPLAY=" + display.name() + " exec " +
        varnhostCommand() + " settings --presenter " + presenter + " " + arguments + " >" +
        shellQuote(scratch.path("out").string()) + " 2>" + shellQuote(scratch.path("err").string()));
    // Tried again while the server refuses connections during a reset.
    const auto found =
        display.run("timeout 20 sh -c " + shellQuote("until xdotool search --onlyvisible --name 'WAV Settings'; do "
                                                     "sleep 0.1; done"));
    window = found.out.substr(0, found.out.find('\n'));
    if (window.empty()) {
      ADD_FAILURE() << "no window titled WAV Settings: " << readText(scratch.path("err"));
      return nullptr;
    }
    xdotool("windowfocus --sync " + window);
    return host;
  }

  Geometry geometry() const {
    Geometry g;
    std::istringstream lines(display.run("xdotool getwindowgeometry --shell " + window).out);
    std::string line;
    while (std::getline(lines, line)) {
      const std::string value = line.substr(line.find('=') + 1);
      if (line.rfind("X=", 0) == 0) g.x = std::stoi(value);
      if (line.rfind("Y=", 0) == 0) g.y = std::stoi(value);
      if (line.rfind("WIDTH=", 0) == 0) g.width = std::stoi(value);
      if (line.rfind("HEIGHT=", 0) == 0) g.height = std::stoi(value);
    }
    return g;
  }

  void xdotool(const std::string& arguments) const {
    const auto result = display.run("xdotool " + arguments);
    ASSERT_EQ(result.status, 0) << arguments << ": " << result.err;
    std::this_thread::sleep_for(400ms);  // let the toolkit draw what the input changed
  }

  // A screenshot of the dialog and what lies around it (open menus reach beyond the window); returns how many
  // colours it holds, which tells a drawn dialog from an empty screen.
  int screenshot(const std::string& name) const {
    const Geometry g = geometry();
    const std::filesystem::path file = artifacts() / name;
    const std::string crop = std::to_string(g.width + 200) + "x" + std::to_string(g.height + 400) + "+" +
                             std::to_string(std::max(0, g.x - 100)) + "+" + std::to_string(std::max(0, g.y - 200));
    const auto shot = display.run("import -window root -crop " + crop + " +repage " + shellQuote(file.string()));
    EXPECT_EQ(shot.status, 0) << shot.err;
    return std::stoi(runCommand("convert " + shellQuote(file.string()) + " -format %k info:").out);
  }

  varntest::ScratchDir scratch;
  VirtualDisplay display;
  std::string window;
};

// The same on a display that resets whenever its last client leaves.
class SettingsWindowOnAResettingDisplay : public SettingsWindow {
 protected:
  SettingsWindowOnAResettingDisplay() : SettingsWindow(true) {}
};

// Mouse positions inside the window, from the layout's rules: the popups reach to 16 pixels from the right edge,
// the large-file popup's middle is 45 pixels down; the buttons keep the archived 16-pixel right margin.
constexpr int kPopupRightInset = 40;
constexpr int kLargeFilePopupY = 45;
constexpr int kOKButtonRightInset = 144;
constexpr int kButtonsY = 78;

TEST_F(SettingsWindow, PickATypeWithTheKeyboardAndTheLargeFileModeWithTheMouseThenOK) {
  auto host = openDialog("--format-code 40 --settings 'SampleType:0:3;'");
  ASSERT_TRUE(host);
  EXPECT_GT(screenshot("settings-window.png"), 8);

  xdotool("key space");  // opens the sample-type menu over its current item, 24.0 Floating Point
  EXPECT_GT(screenshot("settings-window-menu.png"), 8);
  xdotool("key Up Up Return");  // 16.8 Floating Point, then 64-bit Integer

  const Geometry g = geometry();
  xdotool("mousemove --window " + window + " " + std::to_string(g.width - kPopupRightInset) + " " +
          std::to_string(kLargeFilePopupY) + " click 1");
  xdotool("key Down Return");  // Multiple Data Chunks
  EXPECT_GT(screenshot("settings-window-chosen.png"), 8);
  xdotool("mousemove --window " + window + " " + std::to_string(g.width - kOKButtonRightInset) + " " +
          std::to_string(kButtonsY) + " click 1");

  EXPECT_EQ(host->wait(20s), 0) << readText(scratch.path("err"));
  EXPECT_EQ(readText(scratch.path("out")), "Compression:0:0;LargeFileSupport:0:1;SampleType:0:61;\n");
}

TEST_F(SettingsWindow, DisabledItemsCannotBePickedAndEnterIsOK) {
  auto host = openDialog("--format-code 20 --settings 'SampleType:0:61;'");
  ASSERT_TRUE(host);
  xdotool("key space");
  xdotool("key Down Down Return");  // every other item is disabled: 16-bit Integer stays
  xdotool("key Return");
  EXPECT_EQ(host->wait(20s), 0) << readText(scratch.path("err"));
  EXPECT_EQ(readText(scratch.path("out")), "Compression:0:0;LargeFileSupport:0:0;SampleType:0:40;\n");
}

TEST_F(SettingsWindow, EscapeCancels) {
  auto host = openDialog("");
  ASSERT_TRUE(host);
  xdotool("key Escape");
  EXPECT_EQ(host->wait(20s), 3);
  EXPECT_EQ(readText(scratch.path("out")), "cancelled\n");
}

// Run after run, each one leaving the server without clients: the host finds the display every time.
TEST_F(SettingsWindowOnAResettingDisplay, TheDialogShowsEveryTime) {
  for (int run = 0; run < 8; ++run) {
    SCOPED_TRACE("run " + std::to_string(run));
    auto host = openDialog("", "auto");
    ASSERT_TRUE(host);
    xdotool("key Escape");
    EXPECT_EQ(host->wait(20s), 3) << readText(scratch.path("err"));
    EXPECT_EQ(readText(scratch.path("out")), "cancelled\n");
  }
}

}  // namespace
