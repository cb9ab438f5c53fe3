/*
 * Logs and keeps the plug-in's messages and, when echo is on, either prints them to stderr at once
 * or queues them in held until showHeld prints them in order.
 */
#include "HostMessageSink.h"

#include <iostream>

namespace varnhost {

void HostMessageSink::showMessage(const char16_t* text) {
  record("showMessage", utf8(text));
  messages.push_back(keptText(text));
  if (!echo) return;
  if (holdEchoes) {
    held.push_back(messages.back());
  } else {
    std::cerr << utf8(text) << '\n';
  }
}

void HostMessageSink::showHeld() {
  for (const std::u16string& text : held) std::cerr << utf8(text.c_str()) << '\n';
  held.clear();
}

}  // namespace varnhost
