/*
 * Answers the plug-in's questions from public fields and stores what it reports in others, passing
 * each exchange to the Recorder base under the callback's name. Getters go through answer; setters
 * give keep the value twice, once as text and once to store in the field.
 */
#include "HostSettingsRequests.h"

namespace varnhost {

using namespace recorded;

varnapi::MessageSink* HostExportDescription::getMessageSink() { return answer("getMessageSink", messageSink); }
varnapi::HostAudioFormat* HostExportDescription::getAudioFormat() { return answer("getAudioFormat", format); }
void HostExportDescription::setSizeEstimate(std::uint64_t bytes) {
  keep("setSizeEstimate", unum(bytes), sizeEstimate, bytes);
}
void HostExportDescription::setExportFlag(bool flag) {
  keep("setExportFlag", flag ? "true" : "false", exportFlag, flag);
}
void HostExportDescription::setExportValue(std::int32_t value) {
  keep("setExportValue", num(value), exportValue, value);
}
void HostExportDescription::setDescription(const char16_t* text) {
  // description is a string of its own, so it does not depend on the plug-in's pointer after the
  // call.
  keep("setDescription", utf8(text), description, keptText(text));
}

varnapi::MessageSink* HostSettingsDialog::getMessageSink() { return answer("getMessageSink", messageSink); }
varnapi::HostAudioFormat* HostSettingsDialog::getAudioFormat() { return answer("getAudioFormat", format); }
void* HostSettingsDialog::getParentWindow() { return answer("getParentWindow", parentWindow); }
void HostSettingsDialog::setCancelled(std::uint8_t value) { keep("setCancelled", unum(value), cancelled, value); }
std::int64_t HostSettingsDialog::getDialogValue() { return answer("getDialogValue", dialogValue); }

}  // namespace varnhost
