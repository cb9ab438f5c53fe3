/*
 * Answers both requests' calls from their fields through Recorder, and collects the values
 * HostSelector4 is notified of.
 */
#include "HostAcknowledgedRequests.h"

namespace varnhost {

varnapi::MessageSink* HostSelector3::getMessageSink() { return answer("getMessageSink", messageSink); }

varnapi::MessageSink* HostSelector4::getMessageSink() { return answer("getMessageSink", messageSink); }
void HostSelector4::notifyValue(std::int32_t value) {
  record("notifyValue", recorded::num(value));
  notified.push_back(value);
}

}  // namespace varnhost
