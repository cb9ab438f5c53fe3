/*
 * Holds a terminal in raw mode for the life of the device object and exchanges bytes with it. The
 * constructor saves the settings before changing them, and the raw flag, set last, tells the
 * destructor whether to restore them.
 */
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include "TerminalDevice.h"

namespace tovui::ui::detail {

struct TerminalDevice::State {
  int fd = -1;
  termios saved{};
  bool raw = false;
};

TerminalDevice::TerminalDevice(const std::string& device) : state_(std::make_unique<State>()) {
  state_->fd = ::open(device.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (state_->fd < 0 || ::tcgetattr(state_->fd, &state_->saved) != 0) return;
  termios raw = state_->saved;
  ::cfmakeraw(&raw);
  // A read returns as soon as one byte is there, with no timer of its own; readByte leaves the
  // timeout to poll.
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  if (::tcsetattr(state_->fd, TCSAFLUSH, &raw) != 0) return;
  state_->raw = true;
}

TerminalDevice::~TerminalDevice() {
  if (state_->raw) ::tcsetattr(state_->fd, TCSAFLUSH, &state_->saved);
  if (state_->fd >= 0) ::close(state_->fd);
}

bool TerminalDevice::usable() const { return state_->raw; }

void TerminalDevice::write(const std::string& text) const {
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = ::write(state_->fd, text.data() + done, text.size() - done);
    if (n <= 0) return;
    done += static_cast<std::size_t>(n);
  }
}

int TerminalDevice::readByte(int timeoutMs) const {
  pollfd ready{state_->fd, POLLIN, 0};
  const int polled = ::poll(&ready, 1, timeoutMs);
  // Timeout is -2 and failure or end of input -1, both outside the byte range 0 to 255; a negative
  // timeoutMs waits without limit.
  if (polled == 0) return -2;
  unsigned char byte = 0;
  return polled > 0 && ::read(state_->fd, &byte, 1) == 1 ? byte : -1;
}

bool isTerminal(const std::string& device) {
  const int fd = ::open(device.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return false;
  termios settings{};
  const bool terminal = ::tcgetattr(fd, &settings) == 0;
  ::close(fd);
  return terminal;
}

}  // namespace tovui::ui::detail
