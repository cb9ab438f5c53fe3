// The console as the text dialog's terminal. "/dev/tty", the controlling terminal's name, stands for the console
// the process has (CONIN$ and CONOUT$); any other name is opened as it is and must be a console too. Input is
// read as key events (a key's character, arrows and Shift-Tab as the escape sequences a terminal sends), so
// that the dialog reads the same bytes as on Linux; output takes the same escape sequences once virtual
// terminal processing is on.
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <deque>

#include "TerminalDevice.h"
#include "tovcore/Text.h"

namespace tovui::ui::detail {

namespace {

// UTF-8 text as Windows takes it.
std::wstring widened(const std::string& utf8) {
  const tovcore::UString text = tovcore::UTF8ToUTF16(utf8);
  return std::wstring(text.begin(), text.end());
}

HANDLE openConsole(const std::string& device, const wchar_t* console) {
  const std::wstring name = device == "/dev/tty" ? std::wstring(console) : widened(device);
  return ::CreateFileW(name.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                       OPEN_EXISTING, 0, nullptr);
}

// The bytes a terminal sends for a key that has no character of its own; none for the others.
const char* sequenceOf(const KEY_EVENT_RECORD& key) {
  switch (key.wVirtualKeyCode) {
    case VK_UP: return "\x1b[A";
    case VK_DOWN: return "\x1b[B";
    case VK_RIGHT: return "\x1b[C";
    case VK_LEFT: return "\x1b[D";
    case VK_TAB: return (key.dwControlKeyState & SHIFT_PRESSED) != 0 ? "\x1b[Z" : "\t";
    default: return nullptr;
  }
}

void appendUtf8(std::deque<unsigned char>& out, wchar_t c) {
  char bytes[4];
  const int n = ::WideCharToMultiByte(CP_UTF8, 0, &c, 1, bytes, sizeof bytes, nullptr, nullptr);
  for (int i = 0; i < n; ++i) out.push_back(static_cast<unsigned char>(bytes[i]));
}

}  // namespace

struct TerminalDevice::State {
  HANDLE input = INVALID_HANDLE_VALUE;
  HANDLE output = INVALID_HANDLE_VALUE;
  DWORD savedInput = 0;
  DWORD savedOutput = 0;
  bool raw = false;
  std::deque<unsigned char> pending;  // bytes of a key read but not yet taken
};

TerminalDevice::TerminalDevice(const std::string& device) : state_(std::make_unique<State>()) {
  state_->input = openConsole(device, L"CONIN$");
  state_->output = device == "/dev/tty" ? openConsole(device, L"CONOUT$") : state_->input;
  if (state_->input == INVALID_HANDLE_VALUE || state_->output == INVALID_HANDLE_VALUE ||
      !::GetConsoleMode(state_->input, &state_->savedInput) ||
      !::GetConsoleMode(state_->output, &state_->savedOutput)) {
    return;
  }
  // No line editing, no echo, Ctrl-C a key; escape sequences drawn, not shown.
  if (!::SetConsoleMode(state_->input, ENABLE_EXTENDED_FLAGS)) return;
  if (!::SetConsoleMode(state_->output,
                        state_->savedOutput | ENABLE_PROCESSED_OUTPUT | ENABLE_VIRTUAL_TERMINAL_PROCESSING)) {
    ::SetConsoleMode(state_->input, state_->savedInput);
    return;
  }
  state_->raw = true;
}

TerminalDevice::~TerminalDevice() {
  if (state_->raw) {
    ::SetConsoleMode(state_->input, state_->savedInput);
    ::SetConsoleMode(state_->output, state_->savedOutput);
  }
  if (state_->output != INVALID_HANDLE_VALUE && state_->output != state_->input) ::CloseHandle(state_->output);
  if (state_->input != INVALID_HANDLE_VALUE) ::CloseHandle(state_->input);
}

bool TerminalDevice::usable() const { return state_->raw; }

void TerminalDevice::write(const std::string& text) const {
  const std::wstring wide = widened(text);
  DWORD written = 0;
  ::WriteConsoleW(state_->output, wide.data(), static_cast<DWORD>(wide.size()), &written, nullptr);
}

int TerminalDevice::readByte(int timeoutMs) const {
  using Clock = std::chrono::steady_clock;
  const Clock::time_point until = Clock::now() + std::chrono::milliseconds(timeoutMs < 0 ? 0 : timeoutMs);
  while (state_->pending.empty()) {
    DWORD wait = INFINITE;
    if (timeoutMs >= 0) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now()).count();
      wait = left > 0 ? static_cast<DWORD>(left) : 0;
    }
    const DWORD ready = ::WaitForSingleObject(state_->input, wait);
    if (ready == WAIT_TIMEOUT) return -2;
    INPUT_RECORD record{};
    DWORD got = 0;
    if (ready != WAIT_OBJECT_0 || !::ReadConsoleInputW(state_->input, &record, 1, &got) || got == 0) return -1;
    if (record.EventType != KEY_EVENT || !record.Event.KeyEvent.bKeyDown) continue;  // focus, mouse, key up
    const KEY_EVENT_RECORD& key = record.Event.KeyEvent;
    for (WORD repeat = 0; repeat < std::max<WORD>(key.wRepeatCount, 1); ++repeat) {
      if (const char* sequence = sequenceOf(key)) {
        for (const char* c = sequence; *c != '\0'; ++c) state_->pending.push_back(static_cast<unsigned char>(*c));
      } else if (key.uChar.UnicodeChar != 0) {
        appendUtf8(state_->pending, key.uChar.UnicodeChar);
      }
    }
  }
  const int byte = state_->pending.front();
  state_->pending.pop_front();
  return byte;
}

bool isTerminal(const std::string& device) {
  const HANDLE input = openConsole(device, L"CONIN$");
  if (input == INVALID_HANDLE_VALUE) return false;
  DWORD mode = 0;
  const bool console = ::GetConsoleMode(input, &mode) != FALSE;
  ::CloseHandle(input);
  return console;
}

}  // namespace tovui::ui::detail
