#pragma once
// SIGINT, SIGTERM and SIGHUP (a closed terminal) while varnhost exports: the handler only notes the signal. The
// export sees it between blocks (a read of its input that was waiting returns early) and closes the file
// unfinished through selector 12, so that what was written stays with true sizes and no temporary file stays,
// then exits with 128 + the signal's number. SIGPIPE is ignored for the whole run (ignoreBrokenPipes): a reader
// of standard output that goes away makes the write fail with EPIPE, which the command reports.
#include <string>

namespace varnhost {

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
// before it can remove its temporary files and say what happened.
void ignoreBrokenPipes();

// "SIGINT", say.
std::string signalName(int signal);

}  // namespace varnhost
