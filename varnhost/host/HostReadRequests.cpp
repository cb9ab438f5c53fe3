/*
 * Serves the plug-in while it opens and reads a file. Getters without arguments pass a call name
 * and a field to answer; setters pass keep the log text, the field and the new value. The host
 * fills the fields before the call and, for an open, finds the handle, flags, description and bit
 * rate in them afterwards.
 */
#include "HostReadRequests.h"

namespace varnhost {

using namespace recorded;

varnapi::MessageSink* HostOpenFile::getMessageSink() { return answer("getMessageSink", messageSink); }
// The pointer leads into path, so that string must not change while the plug-in uses it.
const char16_t* HostOpenFile::getPath() { return answer("getPath", path.c_str()); }
void HostOpenFile::setHandle(std::uint64_t h) { keep("setHandle", "", handle, h); }
void HostOpenFile::setSampleAccessFlags(std::uint32_t flags) {
  keep("setSampleAccessFlags", unum(flags), sampleAccessFlags, flags);
}
void HostOpenFile::setFormatDescription(const char16_t* text) {
  keep("setFormatDescription", utf8(text), formatDescription, keptText(text));
}
void HostOpenFile::setBitRate(std::uint32_t bps) { keep("setBitRate", unum(bps), bitRate, bps); }

std::int64_t HostReadSamples::getFirstFrame() { return answer("getFirstFrame", firstFrame); }
std::int64_t HostReadSamples::getFrameCount() { return answer("getFrameCount", frameCount); }
// Calls record itself because the result depends on the channel: an index past the end of buffers
// gives null instead of reading outside the vector.
float* HostReadSamples::getChannelBuffer(std::uint32_t channel) {
  record("getChannelBuffer", unum(channel));
  return channel < buffers.size() ? buffers[channel] : nullptr;
}

std::uint64_t HostReadSampleBytes::getByteOffset() { return answer("getByteOffset", byteOffset); }
std::int64_t HostReadSampleBytes::getByteCount() { return answer("getByteCount", byteCount); }
void* HostReadSampleBytes::getDestination() { return answer("getDestination", destination); }

std::int32_t HostReadBlock::getBlockIndex() { return answer("getBlockIndex", blockIndex); }
std::int64_t HostReadBlock::getOffset() { return answer("getOffset", offset); }
std::int64_t HostReadBlock::getLength() { return answer("getLength", length); }
void* HostReadBlock::getDestination() { return answer("getDestination", destination); }

}  // namespace varnhost
