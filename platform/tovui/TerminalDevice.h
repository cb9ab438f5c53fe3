#pragma once
// The terminal the text dialog draws on, as the system has it: linux/TerminalDevice_LINUX.cpp opens a terminal
// device in raw mode (termios), win/TerminalDevice_WIN.cpp the console (its input read as key events, its
// output taking the same escape sequences).
#include <memory>
#include <string>

namespace tovui::ui::detail {

class TerminalDevice {
 public:
  // Raw (no echo, no line editing, Ctrl-C a key) for as long as it lives; put back on every path out.
  explicit TerminalDevice(const std::string& device);
  ~TerminalDevice();
  TerminalDevice(const TerminalDevice&) = delete;
  TerminalDevice& operator=(const TerminalDevice&) = delete;

  bool usable() const;
  void write(const std::string& text) const;  // UTF-8 with escape sequences
  // A byte, -1 at the end of input, -2 when none came within the timeout (-1: wait for ever).
  int readByte(int timeoutMs) const;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

// Whether the device is a terminal the dialog can be drawn on.
bool isTerminal(const std::string& device);

}  // namespace tovui::ui::detail
