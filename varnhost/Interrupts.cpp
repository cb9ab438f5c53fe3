#include "Interrupts.h"

#include <csignal>

namespace varnhost {

namespace {

volatile std::sig_atomic_t sReceived = 0;
struct sigaction sSavedInt {};
struct sigaction sSavedTerm {};

void noteSignal(int signal) { sReceived = signal; }

}  // namespace

InterruptWatch::InterruptWatch() {
  sReceived = 0;
  struct sigaction action {};
  action.sa_handler = noteSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;  // no SA_RESTART: a read waiting on a pipe returns, so the export notices at once
  sigaction(SIGINT, &action, &sSavedInt);
  sigaction(SIGTERM, &action, &sSavedTerm);
}

InterruptWatch::~InterruptWatch() {
  sigaction(SIGINT, &sSavedInt, nullptr);
  sigaction(SIGTERM, &sSavedTerm, nullptr);
}

int InterruptWatch::received() { return sReceived; }

}  // namespace varnhost
