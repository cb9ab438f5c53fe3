#include "HostSession.h"

#include <iostream>

#include "Selectors.h"

namespace varnhost {

HostSession::HostSession(const std::string& pluginPath, bool echoMessages)
    : module_(pluginPath), sink_(nullptr, echoMessages) {
  module_.call(kSelectorDescribePlugIn, varnapi::kDescribeWithModuleVersion,
               varnapi::requestPointer<varnapi::PlugInInfoRequest>(&info_));
}

HostSession::~HostSession() {
  try {
    module_.call(kSelectorShutDown, 0, nullptr);
  } catch (const std::exception& e) {
    std::cerr << "plug-in shutdown failed: " << e.what() << '\n';
  }
}

}  // namespace varnhost
