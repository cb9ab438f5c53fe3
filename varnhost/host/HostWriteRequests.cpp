/*
 * Serves the three steps of writing a file from public fields. HostWriteStart brings back the
 * handle and access flags, HostWriteSamples offers one block with a buffer per channel, and
 * HostWriteFinish carries the closing settings.
 */
#include "HostWriteRequests.h"

namespace varnhost {

using namespace recorded;

varnapi::MessageSink* HostWriteStart::getMessageSink() { return answer("getMessageSink", messageSink); }
// The pointer reaches into path, so path must not change while the plug-in uses it.
const char16_t* HostWriteStart::getPath() { return answer("getPath", path.c_str()); }
varnapi::HostAudioFormat* HostWriteStart::getAudioFormat() { return answer("getAudioFormat", format); }
void HostWriteStart::setSampleAccessFlags(std::uint32_t flags) {
  keep("setSampleAccessFlags", unum(flags), sampleAccessFlags, flags);
}
void HostWriteStart::setFormatDescription(const char16_t* text) {
  keep("setFormatDescription", utf8(text), formatDescription, keptText(text));
}
void HostWriteStart::setHandle(std::uint64_t h) { keep("setHandle", "", handle, h); }

varnapi::MessageSink* HostWriteSamples::getMessageSink() { return answer("getMessageSink", messageSink); }
std::int64_t HostWriteSamples::getFirstFrame() { return answer("getFirstFrame", firstFrame); }
std::int64_t HostWriteSamples::getFrameCount() { return answer("getFrameCount", frameCount); }
const void* HostWriteSamples::getChannelBuffer(std::uint32_t channel) {
  // Recorded before the bounds test, so a request for a channel the host lacks is recorded too;
  // with two buffers, channel 2 gets null.
  record("getChannelBuffer", unum(channel));
  return channel < buffers.size() ? buffers[channel] : nullptr;
}

varnapi::MessageSink* HostWriteFinish::getMessageSink() { return answer("getMessageSink", messageSink); }
std::int32_t HostWriteFinish::getSkipTrailingMetadata() {
  return answer("getSkipTrailingMetadata", skipTrailingMetadata);
}
varnapi::HostAudioFormat* HostWriteFinish::getAudioFormat() { return answer("getAudioFormat", format); }

}  // namespace varnhost
