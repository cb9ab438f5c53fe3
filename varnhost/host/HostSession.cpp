/*
 * Brackets a plug-in's life: construction loads it and has it describe itself into info_,
 * destruction shows waiting messages and shuts it down.
 */
#include "HostSession.h"

#include <iostream>

#include "Selectors.h"

namespace varnhost {

HostSession::HostSession(const std::string& pluginPath, bool echoMessages)
    : module_(pluginPath), sink_(nullptr, echoMessages) {
  sink_.holdEchoes = true;
  module_.call(kSelectorDescribePlugIn, varnapi::kDescribeWithModuleVersion,
               varnapi::requestPointer<varnapi::PlugInInfoRequest>(&info_));
}

HostSession::~HostSession() {
  sink_.showHeld();
  // An exception leaving a destructor would end the process.
  try {
    module_.call(kSelectorShutDown, 0, nullptr);
  } catch (const std::exception& e) {
    std::cerr << "plug-in shutdown failed: " << e.what() << '\n';
  }
}

}  // namespace varnhost
