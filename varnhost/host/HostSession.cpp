#include "HostSession.h"

#include <iostream>

#include "Selectors.h"
#include "tovui/ResourceManager.h"

namespace varnhost {

HostSession::HostSession(const std::string& pluginPath, bool echoMessages)
    : module_(pluginPath), sink_(nullptr, echoMessages) {
  module_.call(kSelectorDescribePlugIn, 0, &info_);
}

HostSession::~HostSession() {
  try {
    module_.call(kSelectorShutDown, 0, nullptr);
  } catch (const std::exception& e) {
    std::cerr << "plug-in shutdown failed: " << e.what() << '\n';
  }
}

std::optional<std::string> HostSession::moduleVersion() const {
  const tovui::OS_ResourceManager resources(module_.handle());
  const std::optional<std::string_view> text = resources.FindResource("VERSION", "VERSION");
  if (!text) return std::nullopt;
  return std::string(*text);
}

}  // namespace varnhost
