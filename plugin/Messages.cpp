#include "plugin/VarnWavInterface.h"
#include "tovcore/Localizer.h"

namespace varn {

void VarnWavInterface::showMessage(const tovcore::UString& text) const {
  if (messageSink_ != nullptr) messageSink_->showMessage(text.c_str());
}

void VarnWavInterface::showLocalized(const char* keyString) const {
  showMessage(tovcore::Localizer::Get().Localize(keyString));
}

}  // namespace varn
