/*
 * Two request objects that hand out a message sink and log the calls they get; the caller fills in
 * the sink, and the second also gathers notified values.
 */
#pragma once
// The requests of selectors 3 and 4, which the plug-in only acknowledges.
#include <cstdint>
#include <vector>

#include "Recorder.h"

namespace varnhost {

class HostSelector3 : public varnapi::Selector3Request, public Recorder {
 public:
  explicit HostSelector3(CallLog* log = nullptr) : Recorder(log, "request") {}
  varnapi::MessageSink* getMessageSink() override;
  varnapi::MessageSink* messageSink = nullptr;
};

class HostSelector4 : public varnapi::Selector4Request, public Recorder {
 public:
  explicit HostSelector4(CallLog* log = nullptr) : Recorder(log, "request") {}
  varnapi::MessageSink* getMessageSink() override;
  void notifyValue(std::int32_t value) override;
  varnapi::MessageSink* messageSink = nullptr;
  // One element per notifyValue call, in call order, repeats included.
  std::vector<std::int32_t> notified;
};

}  // namespace varnhost
