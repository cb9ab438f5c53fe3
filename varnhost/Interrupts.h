#pragma once
// SIGINT and SIGTERM while varnhost exports: the handler only notes the signal. The export sees it between
// blocks (a read of its input that was waiting returns early) and closes the file unfinished through
// selector 12, so that what was written stays with true sizes, then exits with 128 + the signal's number.
namespace varnhost {

class InterruptWatch {
 public:
  // Catches SIGINT and SIGTERM until destroyed; the handlers before it come back then.
  InterruptWatch();
  ~InterruptWatch();
  InterruptWatch(const InterruptWatch&) = delete;
  InterruptWatch& operator=(const InterruptWatch&) = delete;

  // The signal that arrived, or 0.
  static int received();
};

}  // namespace varnhost
