/*
 * Implements the objects the plug-in calls back into: setters store what it passes, and getters
 * hand it fields the host has filled beforehand. Methods log themselves through record before they
 * act, so a shared CallLog shows the calls in the order they were made. Null UTF-16 text is stored
 * as an empty string and null char text as "(null)", while the log shows "(null)" for both.
 * Returned pointers are borrowed from the host's fields, so those must stay alive and unchanged
 * while the plug-in uses them.
 */
#include "HostObjects.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <mutex>
#include <set>

#include "tovcore/Text.h"

namespace varnhost {

namespace {

std::string num(std::int64_t v) { return std::to_string(v); }
// Separate from num so that large unsigned values keep their sign: 2^63 is logged as
// 9223372036854775808, not as a negative number.
std::string unum(std::uint64_t v) { return std::to_string(v); }
// Seventeen significant digits tell any two different doubles apart, so 0.1 is logged as
// 0.10000000000000001. The longest finite value takes 24 characters with sign and exponent, well
// within the buffer.
std::string real(double v) {
  char text[64];
  std::snprintf(text, sizeof text, "%.17g", v);
  return text;
}
// A std::string must not be built from a null pointer, so null becomes a visible text. In the log
// it looks the same as a real "(null)".
std::string str(const char* text) { return text == nullptr ? "(null)" : text; }
// Gives "[wav,wave]" for two items and "[]" for an empty list: the comma goes before an item,
// except the first.
std::string extensionList(const varnapi::AsciiList& list) {
  std::string out = "[";
  for (std::size_t i = 0; i < list.size(); ++i) out += (i ? "," : "") + str(list[i]);
  return out + "]";
}
// Copies the characters, so the result stays valid after the plug-in's list is gone. A null item
// is kept as "(null)", which leaves the count and the positions as they were in the list.
std::vector<std::string> copyList(const varnapi::AsciiList& list) {
  std::vector<std::string> out;
  for (const char* item : list) out.push_back(str(item));
  return out;
}

}  // namespace

// Accepts null so that methods can log an argument before they test it.
std::string utf8(const char16_t* text) { return text == nullptr ? "(null)" : tovcore::UTF16ToUTF8(text); }
std::u16string utf16(const std::string& text) { return tovcore::UTF8ToUTF16(text); }

// Interns the text: equal texts share one string in a static set and the object holds a pointer to
// it, so a million blocks of one type store that text once. Inserting into a std::set does not
// move its other elements and nothing is erased here, so the pointer stays valid. The lock covers
// lookup and insertion together, as another thread may be changing the set.
BlockType::BlockType(std::string_view text) {
  static std::mutex guard;
  // The transparent std::less<> lets find take the string_view directly, so a std::string is built
  // only for a text not yet in the set.
  static std::set<std::string, std::less<>> texts;
  const std::lock_guard lock(guard);
  auto kept = texts.find(text);
  if (kept == texts.end()) kept = texts.emplace(text).first;
  text_ = &*kept;
}

std::ostream& operator<<(std::ostream& out, const BlockType& type) { return out << type.text(); }

// Builds a line such as format.setSampleRate(44100). Without a log it does nothing, but the caller
// has built the argument text by then, which matters for calls made very often.
void Recorder::record(const std::string& operation, const std::string& arguments) const {
  if (log_ != nullptr) log_->add(name_ + "." + operation + "(" + arguments + ")");
}

// ---- sink
void HostMessageSink::showMessage(const char16_t* text) {
  record("showMessage", utf8(text));
  messages.emplace_back(text == nullptr ? u"" : text);
  if (!echo) return;
  if (holdEchoes) {
    // A null message waits here as empty text and later prints as a blank line, where the direct
    // echo prints "(null)".
    held.push_back(messages.back());
  } else {
    std::cerr << utf8(text) << '\n';
  }
}

void HostMessageSink::showHeld() {
  for (const std::u16string& text : held) std::cerr << utf8(text.c_str()) << '\n';
  // Without this the next showHeld would print the same messages again. The copies in messages
  // stay.
  held.clear();
}

// ---- plug-in info
void HostPlugInInfo::setInterfaceVersion(std::int32_t major, std::int32_t minor) {
  record("setInterfaceVersion", num(major) + ", " + num(minor));
  version = {major, minor};
}
void HostPlugInInfo::setIdentity(const char* id, const char16_t* name) {
  record("setIdentity", str(id) + ", " + utf8(name));
  identifier = str(id);
  displayName = name == nullptr ? u"" : name;
}
void HostPlugInInfo::addImportFormat(const char16_t* name, std::int32_t a, const varnapi::AsciiList& ext,
                                     std::int32_t b) {
  record("addImportFormat", utf8(name) + ", " + num(a) + ", " + extensionList(ext) + ", " + num(b));
  // The numbers a and b go to the log alone. The entry copies the name and the extensions, and a
  // format added twice is listed twice.
  importFormats.push_back({name == nullptr ? u"" : name, copyList(ext)});
}
void HostPlugInInfo::setModuleVersion(const char* text) {
  record("setModuleVersion", str(text));
  // Gives the optional a value even when text is null, so an optional without a value means that
  // this call was not made.
  moduleVersion = str(text);
}
void HostPlugInInfo::addExportFormat(const char16_t* name, std::int32_t a, const varnapi::AsciiList& ext,
                                     std::int32_t b) {
  record("addExportFormat", utf8(name) + ", " + num(a) + ", " + extensionList(ext) + ", " + num(b));
  exportFormats.push_back({name == nullptr ? u"" : name, copyList(ext)});
}

// ---- audio format
varnapi::MessageSink* HostFormat::getMessageSink() {
  record("getMessageSink");
  return messageSink;
}
std::uint32_t HostFormat::getSampleRate() {
  record("getSampleRate");
  return sampleRate;
}
void HostFormat::setSampleRate(std::uint32_t rate) {
  record("setSampleRate", unum(rate));
  sampleRate = rate;
}
std::int32_t HostFormat::getSampleFormatCode() {
  record("getSampleFormatCode");
  return sampleFormatCode;
}
void HostFormat::setSampleFormatCode(std::int32_t code) {
  record("setSampleFormatCode", num(code));
  sampleFormatCode = code;
}
std::uint64_t HostFormat::getChannelCount() {
  record("getChannelCount");
  // The field is signed like the setter's parameter, but the interface returns an unsigned count:
  // 2 passes unchanged, while -1 would be read as 2^64 - 1.
  return static_cast<std::uint64_t>(channelCount);
}
void HostFormat::setChannelCount(std::int64_t count) {
  record("setChannelCount", num(count));
  channelCount = count;
}
std::uint32_t HostFormat::getChannelLabel(std::uint64_t index) {
  record("getChannelLabel", unum(index));
  // Uses find because operator[] would insert an entry for a missing index, so that merely asking
  // for a label would change the map.
  const auto found = channelLabels.find(index);
  return found == channelLabels.end() ? 0 : found->second;
}
void HostFormat::setChannelLabel(std::uint64_t index, std::uint32_t label) {
  record("setChannelLabel", unum(index) + ", " + unum(label));
  // Setting index 0 to label 1 and then to label 2 leaves 2 in the map, while labelCalls keeps
  // both pairs in order.
  channelLabels[index] = label;
  labelCalls.emplace_back(index, label);
}
const char16_t* HostFormat::getSettingsText() {
  record("getSettingsText");
  // Points into settingsText, so it stays valid until that field is changed, by setSettingsText or
  // directly, or the object is destroyed.
  return settingsText.c_str();
}
void HostFormat::setSettingsText(const char16_t* text) {
  record("setSettingsText", utf8(text));
  settingsText = text == nullptr ? u"" : text;
}
void HostFormat::setMimeType(const char* mime) {
  record("setMimeType", str(mime));
  mimeType = str(mime);
}
void HostFormat::setFileTypeCode(std::uint32_t code) {
  record("setFileTypeCode", unum(code));
  fileTypeCode = code;
}
void HostFormat::setSampleAccessFlags(std::uint32_t flags) {
  record("setSampleAccessFlags", unum(flags));
  sampleAccessFlags = flags;
}
void HostFormat::addMetadataBlock(std::int32_t index, const char* type, std::int64_t size, double placement) {
  // A file may list a million blocks: the record's text is made only when there is a log to keep it.
  if (log() != nullptr) {
    record("addMetadataBlock", num(index) + ", " + str(type) + ", " + num(size) + ", " + real(placement));
  }
  // The block is kept whether or not there is a log. The index is stored as given and not used as
  // a position, so the list follows the order of the calls.
  addedBlocks.push_back({index, BlockType(type == nullptr ? "(null)" : type), size, placement});
}
std::int32_t HostFormat::getMetadataBlockCount() {
  record("getMetadataBlockCount");
  // Counts blocks whose describe is false as well, so getMetadataBlockInfo can still refuse an
  // index below this count.
  return static_cast<std::int32_t>(blocks.size());
}
bool HostFormat::getMetadataBlockInfo(std::int32_t index, char* type, std::int64_t* size, double* placement) {
  record("getMetadataBlockInfo", num(index));
  // The range tests must come before blocks[index] is read for describe. On false the three
  // outputs are left untouched.
  if (index < 0 || static_cast<std::size_t>(index) >= blocks.size() || !blocks[index].describe) return false;
  const HostMetadataBlock& block = blocks[static_cast<std::size_t>(index)];
  // One byte is reserved for the terminator, which memcpy does not add. A longer type text is cut
  // to kMetadataTypeTextSize - 1 bytes, and the caller's buffer needs room for
  // kMetadataTypeTextSize.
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
  // describe is not consulted here: a block that getMetadataBlockInfo refuses still gives its
  // bytes. Ruling out negative values first makes the unsigned casts below keep their value.
  if (index < 0 || static_cast<std::size_t>(index) >= blocks.size() || offset < 0 || length < 0) return false;
  const auto& bytes = blocks[static_cast<std::size_t>(index)].bytes;
  // Compares length with what is left after offset, so no sum can overflow, and the first test
  // keeps the subtraction from wrapping. With 10 bytes and offset 8, length 2 passes and length 3
  // fails. A range that does not fit is refused whole, not shortened.
  if (static_cast<std::uint64_t>(offset) > bytes.size() ||
      static_cast<std::uint64_t>(length) > bytes.size() - static_cast<std::uint64_t>(offset)) {
    return false;
  }
  // Length 0 succeeds, even with offset at the very end. The copy is skipped then because memcpy
  // requires valid pointers even for zero bytes.
  if (length > 0) std::memcpy(destination, bytes.data() + offset, static_cast<std::size_t>(length));
  return true;
}
void HostFormat::setDuration(std::int64_t frames) {
  record("setDuration", num(frames));
  duration = frames;
}
std::int64_t HostFormat::getDuration() {
  record("getDuration");
  return duration;
}
void HostFormat::setExtensions(const varnapi::AsciiList& list) {
  record("setExtensions", extensionList(list));
  extensionsSet = true;
  // Replaces the list of an earlier call instead of adding to it.
  extensions = copyList(list);
}

// ---- open
varnapi::MessageSink* HostOpenFile::getMessageSink() {
  record("getMessageSink");
  return messageSink;
}
const char16_t* HostOpenFile::getPath() {
  record("getPath");
  return path.c_str();
}
void HostOpenFile::setHandle(std::uint64_t h) {
  // The log line shows the call without the handle's value, so logs of two runs do not differ
  // because of it.
  record("setHandle");
  handle = h;
}
void HostOpenFile::setSampleAccessFlags(std::uint32_t flags) {
  record("setSampleAccessFlags", unum(flags));
  sampleAccessFlags = flags;
}
void HostOpenFile::setFormatDescription(const char16_t* text) {
  record("setFormatDescription", utf8(text));
  formatDescription = text == nullptr ? u"" : text;
}
void HostOpenFile::setBitRate(std::uint32_t bps) {
  record("setBitRate", unum(bps));
  bitRate = bps;
}

// ---- reading
std::int64_t HostReadSamples::getFirstFrame() {
  record("getFirstFrame");
  return firstFrame;
}
std::int64_t HostReadSamples::getFrameCount() {
  record("getFrameCount");
  return frameCount;
}
float* HostReadSamples::getChannelBuffer(std::uint32_t channel) {
  record("getChannelBuffer", unum(channel));
  // With two buffers, channel 2 gets null, just like a channel whose entry is null. The plug-in
  // cannot tell the two cases apart and has to take null as no buffer.
  return channel < buffers.size() ? buffers[channel] : nullptr;
}
std::uint64_t HostReadSampleBytes::getByteOffset() {
  record("getByteOffset");
  return byteOffset;
}
std::int64_t HostReadSampleBytes::getByteCount() {
  record("getByteCount");
  return byteCount;
}
void* HostReadSampleBytes::getDestination() {
  record("getDestination");
  return destination;
}
// The plug-in fetches index, offset, length and destination in separate calls, so the host must
// set them all beforehand and leave them unchanged until the request is done.
std::int32_t HostReadBlock::getBlockIndex() {
  record("getBlockIndex");
  return blockIndex;
}
std::int64_t HostReadBlock::getOffset() {
  record("getOffset");
  return offset;
}
std::int64_t HostReadBlock::getLength() {
  record("getLength");
  return length;
}
void* HostReadBlock::getDestination() {
  record("getDestination");
  return destination;
}

// ---- export description and dialog
varnapi::MessageSink* HostExportDescription::getMessageSink() {
  record("getMessageSink");
  return messageSink;
}
varnapi::HostAudioFormat* HostExportDescription::getAudioFormat() {
  record("getAudioFormat");
  // Only the hand-over is logged here. Calls the plug-in then makes on the format are for that
  // object to log.
  return format;
}
void HostExportDescription::setSizeEstimate(std::uint64_t bytes) {
  record("setSizeEstimate", unum(bytes));
  sizeEstimate = bytes;
}
void HostExportDescription::setExportFlag(bool flag) {
  // Logged as a word, where num would show 1 or 0.
  record("setExportFlag", flag ? "true" : "false");
  exportFlag = flag;
}
void HostExportDescription::setExportValue(std::int32_t value) {
  record("setExportValue", num(value));
  exportValue = value;
}
void HostExportDescription::setDescription(const char16_t* text) {
  record("setDescription", utf8(text));
  description = text == nullptr ? u"" : text;
}
varnapi::MessageSink* HostSettingsDialog::getMessageSink() {
  record("getMessageSink");
  return messageSink;
}
varnapi::HostAudioFormat* HostSettingsDialog::getAudioFormat() {
  record("getAudioFormat");
  return format;
}
void* HostSettingsDialog::getParentWindow() {
  record("getParentWindow");
  return parentWindow;
}
void HostSettingsDialog::setCancelled(std::uint8_t value) {
  record("setCancelled", unum(value));
  // The byte is stored as given, not reduced to 0 or 1.
  cancelled = value;
}
std::int64_t HostSettingsDialog::getDialogValue() {
  record("getDialogValue");
  return dialogValue;
}

// ---- writing
varnapi::MessageSink* HostWriteStart::getMessageSink() {
  record("getMessageSink");
  return messageSink;
}
const char16_t* HostWriteStart::getPath() {
  record("getPath");
  return path.c_str();
}
varnapi::HostAudioFormat* HostWriteStart::getAudioFormat() {
  record("getAudioFormat");
  return format;
}
void HostWriteStart::setSampleAccessFlags(std::uint32_t flags) {
  record("setSampleAccessFlags", unum(flags));
  sampleAccessFlags = flags;
}
void HostWriteStart::setFormatDescription(const char16_t* text) {
  record("setFormatDescription", utf8(text));
  formatDescription = text == nullptr ? u"" : text;
}
void HostWriteStart::setHandle(std::uint64_t h) {
  // As in HostOpenFile, the handle's value stays out of the log.
  record("setHandle");
  handle = h;
}
varnapi::MessageSink* HostWriteSamples::getMessageSink() {
  record("getMessageSink");
  return messageSink;
}
std::int64_t HostWriteSamples::getFirstFrame() {
  record("getFirstFrame");
  return firstFrame;
}
std::int64_t HostWriteSamples::getFrameCount() {
  record("getFrameCount");
  return frameCount;
}
const void* HostWriteSamples::getChannelBuffer(std::uint32_t channel) {
  record("getChannelBuffer", unum(channel));
  // The same rule as for reading, but the pointers are const: the plug-in takes samples from these
  // buffers and does not fill them.
  return channel < buffers.size() ? buffers[channel] : nullptr;
}
varnapi::MessageSink* HostWriteFinish::getMessageSink() {
  record("getMessageSink");
  return messageSink;
}
std::int32_t HostWriteFinish::getSkipTrailingMetadata() {
  record("getSkipTrailingMetadata");
  // Handed over as the integer the host set, not reduced to a bool.
  return skipTrailingMetadata;
}
varnapi::HostAudioFormat* HostWriteFinish::getAudioFormat() {
  record("getAudioFormat");
  return format;
}

// ---- selectors 3 and 4
varnapi::MessageSink* HostSelector3::getMessageSink() {
  record("getMessageSink");
  return messageSink;
}
varnapi::MessageSink* HostSelector4::getMessageSink() {
  record("getMessageSink");
  return messageSink;
}
void HostSelector4::notifyValue(std::int32_t value) {
  record("notifyValue", num(value));
  // Appended, so repeated values stay and the order of the calls can be checked afterwards.
  notified.push_back(value);
}

}  // namespace varnhost
