#pragma once
// One run of a host: load the module, start it (selector 0), talk to it, stop it (selector 2).
#include <memory>
#include <optional>
#include <string>

#include "HostObjects.h"
#include "PluginModule.h"

namespace varnhost {

class HostSession {
 public:
  // Messages the plug-in sends go to standard error, one a line, when echoMessages is set: those of a call that
  // succeeds when it returns, those of a call that fails when the host has given its own reason
  // (showHeldMessages), or at the latest when the session ends.
  explicit HostSession(const std::string& pluginPath, bool echoMessages = true);
  ~HostSession();
  HostSession(const HostSession&) = delete;
  HostSession& operator=(const HostSession&) = delete;

  // Once a failure's messages wait, the messages of later calls wait behind them.
  std::int32_t call(std::uint32_t selector, std::uint64_t parameter, void* request) {
    const bool failureWaiting = !sink_.held.empty();
    const std::int32_t result = module_.call(selector, parameter, request);
    if (result == 0 && !failureWaiting) sink_.showHeld();
    return result;
  }
  // The messages of a call that failed, after the host's own reason.
  void showHeldMessages() { sink_.showHeld(); }
  const HostPlugInInfo& info() const { return info_; }
  // The module's version, as it answered selector 0, if it has one.
  const std::optional<std::string>& moduleVersion() const { return info_.moduleVersion; }
  HostMessageSink& sink() { return sink_; }

 private:
  PluginModule module_;
  HostPlugInInfo info_;
  HostMessageSink sink_;
};

}  // namespace varnhost
