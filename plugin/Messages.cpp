/*
 * Hands texts to the host's message sink; with no sink set a message is dropped silently, so
 * callers report without checking for one.
 */
#include "plugin/LocalizedText.h"
#include "plugin/VarnWavInterface.h"

namespace varn {

void VarnWavInterface::showMessage(const tovcore::UString& text) const {
  if (messageSink_ != nullptr) messageSink_->showMessage(text.c_str());
}

void VarnWavInterface::showLocalized(const char* keyString, std::initializer_list<tovcore::UString> values) const {
  showMessage(localizedText(keyString, values));
}

}  // namespace varn
