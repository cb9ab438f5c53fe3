#include <windows.h>

#include <atomic>

#include "Interrupts.h"

namespace varnhost {

namespace {

std::atomic<int> sReceived{0};

// Runs on a thread of its own that the system starts for the event. Ctrl-C and Ctrl-Break are noted and the
// process goes on (the export sees them between blocks). For a closing console the process would end as soon as
// the handler returns, so the handler never does: the export closes its file, varnhost exits with its code and
// ends this thread with it (Windows ends the process itself some seconds after the event at the latest).
BOOL WINAPI noteEvent(DWORD event) {
  switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT: sReceived = kInterruptSignal; return TRUE;
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT:
      sReceived = kHangUpSignal;
      ::Sleep(INFINITE);
      return TRUE;
    default: return FALSE;
  }
}

}  // namespace

InterruptWatch::InterruptWatch() {
  sReceived = 0;
  ::SetConsoleCtrlHandler(noteEvent, TRUE);
}

InterruptWatch::~InterruptWatch() { ::SetConsoleCtrlHandler(noteEvent, FALSE); }

int InterruptWatch::received() { return sReceived; }

void ignoreBrokenPipes() {}

std::string signalName(int signal) {
  switch (signal) {
    case kHangUpSignal: return "SIGHUP";
    case kInterruptSignal: return "SIGINT";
    case SIGTERM: return "SIGTERM";
    default: return "signal " + std::to_string(signal);
  }
}

}  // namespace varnhost
