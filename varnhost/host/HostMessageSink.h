#pragma once
// The host's message sink: what the plug-in tells the user.
#include <string>
#include <vector>

#include "Recorder.h"

namespace varnhost {

class HostMessageSink : public varnapi::MessageSink, public Recorder {
 public:
  explicit HostMessageSink(CallLog* log = nullptr, bool echoToStderr = false)
      : Recorder(log, "sink"), echo(echoToStderr) {}
  void showMessage(const char16_t* text) override;
  // Prints the held messages and forgets them.
  void showHeld();

  std::vector<std::u16string> messages;
  bool echo;
  // Echoed messages wait in `held` until showHeld: the host decides when they are printed (HostSession prints
  // those of a call that succeeded at once, those of a failure after its own reason).
  bool holdEchoes = false;
  std::vector<std::u16string> held;
};

}  // namespace varnhost
