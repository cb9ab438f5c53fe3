#pragma once
// A tmux server of its own running one command in a 100x30 pane, killed when the object goes: a real terminal
// for what varnhost shows only on one (the terminal dialog, the progress bar), typed at with tmux key names.
#include <chrono>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "TestFiles.h"

namespace varntest {

class Pane {
 public:
  explicit Pane(const std::string& command) : socket_("varn-pane-" + std::to_string(std::random_device{}())) {
    started_ = tmux("new-session -d -x 100 -y 30 " + shellQuote(command)).status == 0;
  }
  ~Pane() { tmux("kill-server"); }
  Pane(const Pane&) = delete;
  Pane& operator=(const Pane&) = delete;

  bool started() const { return started_; }
  std::string screen() const { return tmux("capture-pane -p").out; }
  // Waits until the screen shows the text; false after the timeout.
  bool waitFor(const std::string& text) const {
    for (int i = 0; i < 200; ++i) {
      if (screen().find(text) != std::string::npos) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
  }
  // Sends tmux key names one by one, each after the screen has redrawn for the one before.
  void keys(const std::vector<std::string>& names) const {
    for (const std::string& name : names) {
      tmux("send-keys " + name);
      std::this_thread::sleep_for(std::chrono::milliseconds(150));
    }
  }

 private:
  CommandResult tmux(const std::string& arguments) const {
    return runCommand("tmux -L " + socket_ + " -f /dev/null " + arguments);
  }
  std::string socket_;
  bool started_ = false;
};

}  // namespace varntest
