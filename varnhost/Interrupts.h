#pragma once
// SIGINT, SIGTERM and SIGHUP (a closed terminal) while varnhost exports: the handler only notes the signal. The
// export sees it between blocks (a read of its input that was waiting returns early) and closes the file
// unfinished through selector 12, so that what was written stays with true sizes and no temporary file stays,
// then exits with 128 + the signal's number. SIGPIPE is ignored for the whole run (ignoreBrokenPipes): a reader
// of standard output that goes away makes the write fail with EPIPE, which the command reports.
// On Windows the console's events stand for them (win/Interrupts_WIN.cpp): Ctrl-C and Ctrl-Break for SIGINT,
// the console closed, the user logging off or the system shutting down for SIGHUP, with the same exit codes and
// words; linux/Interrupts_LINUX.cpp holds the signal handlers.
#include <csignal>
#include <string>

namespace varnhost {

// The numbers of the exit codes: Linux's, which Windows' C library does not all name.
#if defined(_WIN32)
inline constexpr int kInterruptSignal = SIGINT;
inline constexpr int kHangUpSignal = 1;
inline constexpr int kBrokenPipeSignal = 13;
#else
inline constexpr int kInterruptSignal = SIGINT;
inline constexpr int kHangUpSignal = SIGHUP;
inline constexpr int kBrokenPipeSignal = SIGPIPE;
#endif

class InterruptWatch {
 public:
  // Catches SIGINT, SIGTERM and SIGHUP until destroyed; the handlers before it come back then.
  InterruptWatch();
  ~InterruptWatch();
  InterruptWatch(const InterruptWatch&) = delete;
  InterruptWatch& operator=(const InterruptWatch&) = delete;

  // The signal that arrived, or 0.
  static int received();
};

// Called once at start-up: a write to a pipe without a reader fails with EPIPE instead of killing varnhost
// before it can remove its temporary files and say what happened (a write on Windows fails so by itself).
void ignoreBrokenPipes();

// "SIGINT", say.
std::string signalName(int signal);

}  // namespace varnhost
