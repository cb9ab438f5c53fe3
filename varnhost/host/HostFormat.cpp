/*
 * Plays the host's side of a format object: getters answer from its fields, setters keep what they
 * are given, and the calls are recorded on the way. Metadata has two separate lists: blocks is
 * what the count, info and bytes calls serve, while addedBlocks collects what addMetadataBlock is
 * told, so adding a block does not change the count.
 */
#include "HostFormat.h"

#include <algorithm>
#include <cstring>

namespace varnhost {

using namespace recorded;

varnapi::MessageSink* HostFormat::getMessageSink() { return answer("getMessageSink", messageSink); }
std::uint32_t HostFormat::getSampleRate() { return answer("getSampleRate", sampleRate); }
void HostFormat::setSampleRate(std::uint32_t rate) { keep("setSampleRate", unum(rate), sampleRate, rate); }
std::int32_t HostFormat::getSampleFormatCode() { return answer("getSampleFormatCode", sampleFormatCode); }
void HostFormat::setSampleFormatCode(std::int32_t code) {
  keep("setSampleFormatCode", num(code), sampleFormatCode, code);
}
std::uint64_t HostFormat::getChannelCount() {
  return answer("getChannelCount", static_cast<std::uint64_t>(channelCount));
}
void HostFormat::setChannelCount(std::int64_t count) { keep("setChannelCount", num(count), channelCount, count); }
std::uint32_t HostFormat::getChannelLabel(std::uint64_t index) {
  record("getChannelLabel", unum(index));
  // Looked up with find, since operator[] would add an entry for a channel that has no label; such
  // a channel reads as 0.
  const auto found = channelLabels.find(index);
  return found == channelLabels.end() ? 0 : found->second;
}
void HostFormat::setChannelLabel(std::uint64_t index, std::uint32_t label) {
  record("setChannelLabel", unum(index) + ", " + unum(label));
  // The map holds the latest label of a channel, while labelCalls keeps the whole sequence,
  // repeated indexes included.
  channelLabels[index] = label;
  labelCalls.emplace_back(index, label);
}
// The pointer leads into settingsText, so a later change of that string can invalidate it.
const char16_t* HostFormat::getSettingsText() { return answer("getSettingsText", settingsText.c_str()); }
void HostFormat::setSettingsText(const char16_t* text) {
  keep("setSettingsText", utf8(text), settingsText, keptText(text));
}
void HostFormat::setMimeType(const char* mime) { keep("setMimeType", str(mime), mimeType, str(mime)); }
void HostFormat::setFileTypeCode(std::uint32_t code) { keep("setFileTypeCode", unum(code), fileTypeCode, code); }
void HostFormat::setSampleAccessFlags(std::uint32_t flags) {
  keep("setSampleAccessFlags", unum(flags), sampleAccessFlags, flags);
}
void HostFormat::addMetadataBlock(std::int32_t index, const char* type, std::int64_t size, double placement) {
  // A file may list a million blocks: the record's text is made only when there is a log to keep it.
  if (log() != nullptr) {
    record("addMetadataBlock", num(index) + ", " + str(type) + ", " + num(size) + ", " + real(placement));
  }
  addedBlocks.push_back({index, BlockType(type == nullptr ? "(null)" : type), size, placement});
}
std::int32_t HostFormat::getMetadataBlockCount() {
  return answer("getMetadataBlockCount", static_cast<std::int32_t>(blocks.size()));
}
bool HostFormat::getMetadataBlockInfo(std::int32_t index, char* type, std::int64_t* size, double* placement) {
  record("getMetadataBlockInfo", num(index));
  // The range tests come first because they guard the element access. On false the three outputs
  // are left untouched.
  if (index < 0 || static_cast<std::size_t>(index) >= blocks.size() || !blocks[index].describe) return false;
  const HostMetadataBlock& block = blocks[static_cast<std::size_t>(index)];
  // A longer type is cut so that the text and its final zero fit in kMetadataTypeTextSize bytes,
  // the room the caller's buffer must have.
  const std::size_t n = std::min<std::size_t>(block.type.size(), kMetadataTypeTextSize - 1);
  std::memcpy(type, block.type.data(), n);
  type[n] = '\0';
  *size = block.size();
  *placement = block.placement;
  return true;
}
bool HostFormat::getMetadataBlockBytes(std::int32_t index, void* destination, std::int64_t offset,
                                       std::int64_t length) {
  record("getMetadataBlockBytes", num(index) + ", " + num(offset) + ", " + num(length));
  if (index < 0 || static_cast<std::size_t>(index) >= blocks.size() || offset < 0 || length < 0) return false;
  const auto& bytes = blocks[static_cast<std::size_t>(index)].bytes;
  // Compares length with what remains after offset, as adding the two could overflow. With 10
  // bytes and offset 8, length 3 exceeds the remaining 2 and is refused; offset 10 with length 0
  // is accepted.
  if (static_cast<std::uint64_t>(offset) > bytes.size() ||
      static_cast<std::uint64_t>(length) > bytes.size() - static_cast<std::uint64_t>(offset)) {
    return false;
  }
  // An empty read skips memcpy, whose pointers must be valid even for zero bytes; an empty block's
  // data() may be null.
  if (length > 0) std::memcpy(destination, bytes.data() + offset, static_cast<std::size_t>(length));
  return true;
}
void HostFormat::setDuration(std::int64_t frames) { keep("setDuration", num(frames), duration, frames); }
std::int64_t HostFormat::getDuration() { return answer("getDuration", duration); }
void HostFormat::setExtensions(const varnapi::AsciiList& list) {
  record("setExtensions", extensionList(list));
  // Tells a list that was set empty from one that was not set.
  extensionsSet = true;
  extensions = keptList(list);
}

}  // namespace varnhost
