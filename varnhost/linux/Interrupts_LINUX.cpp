/*
 * SIGINT, SIGTERM and SIGHUP only leave their number in a flag while an InterruptWatch exists. Its
 * destructor puts back the actions its constructor saved. Both use file-wide storage, so watches
 * must not overlap: a second would save noteSignal as the earlier action.
 */
#include "Interrupts.h"

#include <csignal>
#include <cstring>

namespace varnhost {

namespace {

constexpr int kWatched[] = {SIGINT, SIGTERM, SIGHUP};

volatile std::sig_atomic_t sReceived = 0;
struct sigaction sSaved[std::size(kWatched)]{};

void noteSignal(int signal) { sReceived = signal; }

}  // namespace

InterruptWatch::InterruptWatch() {
  // Cleared before the handlers go in, so a signal that arrives during setup is kept.
  sReceived = 0;
  struct sigaction action {};
  action.sa_handler = noteSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;  // no SA_RESTART: a read waiting on a pipe returns, so the export notices at once
  for (std::size_t i = 0; i < std::size(kWatched); ++i) sigaction(kWatched[i], &action, &sSaved[i]);
}

InterruptWatch::~InterruptWatch() {
  for (std::size_t i = 0; i < std::size(kWatched); ++i) sigaction(kWatched[i], &sSaved[i], nullptr);
}

int InterruptWatch::received() { return sReceived; }

void ignoreBrokenPipes() { std::signal(SIGPIPE, SIG_IGN); }

std::string signalName(int signal) {
  const char* abbreviation = ::sigabbrev_np(signal);
  return abbreviation != nullptr ? std::string("SIG") + abbreviation : "signal " + std::to_string(signal);
}

}  // namespace varnhost
