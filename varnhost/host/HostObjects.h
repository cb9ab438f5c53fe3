#pragma once
// The host's request objects. varnhost answers the plug-in through them, and the tests use the same objects to
// record every call the plug-in makes (pass a CallLog) and to feed it crafted answers (set the public fields).
#include <cstdint>
#include <iosfwd>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "CallLog.h"
#include "VarnRequests.h"

namespace varnhost {

// Base of every host object: where its calls are recorded, and under which name.
class Recorder {
 public:
  Recorder(CallLog* log, std::string name) : log_(log), name_(std::move(name)) {}
  CallLog* log() const { return log_; }
  void setLog(CallLog* log) { log_ = log; }

 protected:
  void record(const std::string& operation, const std::string& arguments = "") const;

 private:
  CallLog* log_;
  std::string name_;
};

std::string utf8(const char16_t* text);
std::u16string utf16(const std::string& text);

class HostMessageSink : public varnapi::MessageSink, public Recorder {
 public:
  explicit HostMessageSink(CallLog* log = nullptr, bool echoToStderr = false)
      : Recorder(log, "sink"), echo(echoToStderr) {}
  void showMessage(const char16_t* text) override;
  // Prints the held messages and forgets them.
  void showHeld();

  std::vector<std::u16string> messages;
  bool echo;
  // Echoed messages wait in `held` until showHeld: the host decides when they are printed (HostSession prints
  // those of a call that succeeded at once, those of a failure after its own reason).
  bool holdEchoes = false;
  std::vector<std::u16string> held;
};

class HostPlugInInfo : public varnapi::PlugInInfoRequest, public Recorder {
 public:
  explicit HostPlugInInfo(CallLog* log = nullptr) : Recorder(log, "request") {}
  void setInterfaceVersion(std::int32_t major, std::int32_t minor) override;
  void setIdentity(const char* id, const char16_t* name) override;
  void addImportFormat(const char16_t* name, std::int32_t a, const varnapi::AsciiList& ext, std::int32_t b) override;
  void addExportFormat(const char16_t* name, std::int32_t a, const varnapi::AsciiList& ext, std::int32_t b) override;
  void setModuleVersion(const char* text) override;

  struct Format {
    std::u16string name;
    std::vector<std::string> extensions;
  };
  std::pair<std::int32_t, std::int32_t> version{0, 0};
  std::string identifier;
  std::u16string displayName;
  std::vector<Format> importFormats;
  std::vector<Format> exportFormats;
  std::optional<std::string> moduleVersion;  // when asked for and given
};

// One metadata block as the host keeps it.
struct HostMetadataBlock {
  std::string type;
  std::vector<std::uint8_t> bytes;
  double placement = 0.0;
  std::int64_t reportedSize = -1;  // -1: the size of bytes
  bool describe = true;            // false: getMetadataBlockInfo answers false
  std::int64_t size() const { return reportedSize >= 0 ? reportedSize : static_cast<std::int64_t>(bytes.size()); }
};

// The type text of a listed metadata block, held once for every block of that type: a file may list a million
// blocks, all of the same two types. Texts are kept for the life of the process.
class BlockType {
 public:
  BlockType() : BlockType("") {}
  explicit BlockType(std::string_view text);
  const std::string& text() const { return *text_; }
  friend bool operator==(const BlockType& a, const BlockType& b) { return a.text_ == b.text_; }
  friend bool operator==(const BlockType& a, std::string_view b) { return a.text() == b; }

 private:
  const std::string* text_;
};
std::ostream& operator<<(std::ostream& out, const BlockType& type);

// A metadata block as the plug-in lists it for the file (addMetadataBlock).
struct ListedBlock {
  std::int32_t index = 0;
  BlockType type;
  std::int64_t size = 0;
  double placement = 0.0;
};

class HostFormat : public varnapi::HostAudioFormat, public Recorder {
 public:
  explicit HostFormat(CallLog* log = nullptr, varnapi::MessageSink* sink = nullptr)
      : Recorder(log, "format"), messageSink(sink) {}

  varnapi::MessageSink* getMessageSink() override;
  std::uint32_t getSampleRate() override;
  void setSampleRate(std::uint32_t rate) override;
  std::int32_t getSampleFormatCode() override;
  void setSampleFormatCode(std::int32_t code) override;
  std::uint64_t getChannelCount() override;
  void setChannelCount(std::int64_t count) override;
  std::uint32_t getChannelLabel(std::uint64_t index) override;
  void setChannelLabel(std::uint64_t index, std::uint32_t label) override;
  const char16_t* getSettingsText() override;
  void setSettingsText(const char16_t* text) override;
  void setMimeType(const char* mime) override;
  void setFileTypeCode(std::uint32_t code) override;
  void setSampleAccessFlags(std::uint32_t flags) override;
  void addMetadataBlock(std::int32_t index, const char* type, std::int64_t size, double placement) override;
  std::int32_t getMetadataBlockCount() override;
  bool getMetadataBlockInfo(std::int32_t index, char* type, std::int64_t* size, double* placement) override;
  bool getMetadataBlockBytes(std::int32_t index, void* destination, std::int64_t offset, std::int64_t length) override;
  void setDuration(std::int64_t frames) override;
  std::int64_t getDuration() override;
  void setExtensions(const varnapi::AsciiList& extensions) override;

  varnapi::MessageSink* messageSink;
  std::uint32_t sampleRate = 0;
  std::int32_t sampleFormatCode = 0;
  std::int64_t channelCount = 0;
  std::map<std::uint64_t, std::uint32_t> channelLabels;  // missing: label 0
  std::vector<std::pair<std::uint64_t, std::uint32_t>> labelCalls;
  std::u16string settingsText;
  std::string mimeType;
  std::uint32_t fileTypeCode = 0;
  std::uint32_t sampleAccessFlags = 0;
  std::vector<ListedBlock> addedBlocks;
  std::vector<HostMetadataBlock> blocks;  // what getMetadataBlock* serve
  std::int64_t duration = 0;
  bool extensionsSet = false;
  std::vector<std::string> extensions;
};

class HostOpenFile : public varnapi::OpenFileRequest, public Recorder {
 public:
  explicit HostOpenFile(std::u16string filePath, CallLog* log = nullptr, varnapi::MessageSink* sink = nullptr)
      : Recorder(log, "request"), path(std::move(filePath)), messageSink(sink) {}
  varnapi::MessageSink* getMessageSink() override;
  const char16_t* getPath() override;
  void setHandle(std::uint64_t h) override;
  void setSampleAccessFlags(std::uint32_t flags) override;
  void setFormatDescription(const char16_t* text) override;
  void setBitRate(std::uint32_t bps) override;

  std::u16string path;
  varnapi::MessageSink* messageSink;
  std::uint64_t handle = 0;
  std::uint32_t sampleAccessFlags = 0;
  std::u16string formatDescription;
  std::uint32_t bitRate = 0;
};

class HostReadSamples : public varnapi::ReadSamplesRequest, public Recorder {
 public:
  explicit HostReadSamples(CallLog* log = nullptr) : Recorder(log, "request") {}
  std::int64_t getFirstFrame() override;
  std::int64_t getFrameCount() override;
  float* getChannelBuffer(std::uint32_t channel) override;

  std::int64_t firstFrame = 0;
  std::int64_t frameCount = 0;
  std::vector<float*> buffers;  // nullptr or past the end: no buffer for that channel
};

class HostReadSampleBytes : public varnapi::ReadSampleBytesRequest, public Recorder {
 public:
  explicit HostReadSampleBytes(CallLog* log = nullptr) : Recorder(log, "request") {}
  std::uint64_t getByteOffset() override;
  std::int64_t getByteCount() override;
  void* getDestination() override;

  std::uint64_t byteOffset = 0;
  std::int64_t byteCount = 0;
  void* destination = nullptr;
};

class HostReadBlock : public varnapi::ReadBlockRequest, public Recorder {
 public:
  explicit HostReadBlock(CallLog* log = nullptr) : Recorder(log, "request") {}
  std::int32_t getBlockIndex() override;
  std::int64_t getOffset() override;
  std::int64_t getLength() override;
  void* getDestination() override;

  std::int32_t blockIndex = 0;
  std::int64_t offset = 0;
  std::int64_t length = 0;
  void* destination = nullptr;
};

class HostExportDescription : public varnapi::ExportDescriptionRequest, public Recorder {
 public:
  explicit HostExportDescription(varnapi::HostAudioFormat* fmt, CallLog* log = nullptr,
                                 varnapi::MessageSink* sink = nullptr)
      : Recorder(log, "request"), format(fmt), messageSink(sink) {}
  varnapi::MessageSink* getMessageSink() override;
  varnapi::HostAudioFormat* getAudioFormat() override;
  void setSizeEstimate(std::uint64_t bytes) override;
  void setExportFlag(bool flag) override;
  void setExportValue(std::int32_t value) override;
  void setDescription(const char16_t* text) override;

  varnapi::HostAudioFormat* format;
  varnapi::MessageSink* messageSink;
  std::uint64_t sizeEstimate = 0;
  bool exportFlag = false;
  std::int32_t exportValue = -1;
  std::u16string description;
};

class HostSettingsDialog : public varnapi::SettingsDialogRequest, public Recorder {
 public:
  explicit HostSettingsDialog(varnapi::HostAudioFormat* fmt, CallLog* log = nullptr,
                              varnapi::MessageSink* sink = nullptr)
      : Recorder(log, "request"), format(fmt), messageSink(sink) {}
  varnapi::MessageSink* getMessageSink() override;
  varnapi::HostAudioFormat* getAudioFormat() override;
  void* getParentWindow() override;
  void setCancelled(std::uint8_t value) override;
  std::int64_t getDialogValue() override;

  varnapi::HostAudioFormat* format;
  varnapi::MessageSink* messageSink;
  void* parentWindow = nullptr;
  std::int64_t dialogValue = 0;
  int cancelled = -1;  // -1: never told
};

class HostWriteStart : public varnapi::WriteStartRequest, public Recorder {
 public:
  HostWriteStart(std::u16string filePath, varnapi::HostAudioFormat* fmt, CallLog* log = nullptr,
                 varnapi::MessageSink* sink = nullptr)
      : Recorder(log, "request"), path(std::move(filePath)), format(fmt), messageSink(sink) {}
  varnapi::MessageSink* getMessageSink() override;
  const char16_t* getPath() override;
  varnapi::HostAudioFormat* getAudioFormat() override;
  void setSampleAccessFlags(std::uint32_t flags) override;
  void setFormatDescription(const char16_t* text) override;
  void setHandle(std::uint64_t h) override;

  std::u16string path;
  varnapi::HostAudioFormat* format;
  varnapi::MessageSink* messageSink;
  std::uint32_t sampleAccessFlags = 0xFFFFFFFF;
  std::u16string formatDescription;
  std::uint64_t handle = 0;
};

class HostWriteSamples : public varnapi::WriteSamplesRequest, public Recorder {
 public:
  explicit HostWriteSamples(CallLog* log = nullptr, varnapi::MessageSink* sink = nullptr)
      : Recorder(log, "request"), messageSink(sink) {}
  varnapi::MessageSink* getMessageSink() override;
  std::int64_t getFirstFrame() override;
  std::int64_t getFrameCount() override;
  const void* getChannelBuffer(std::uint32_t channel) override;

  varnapi::MessageSink* messageSink;
  std::int64_t firstFrame = 0;
  std::int64_t frameCount = 0;
  std::vector<const void*> buffers;
};

class HostWriteFinish : public varnapi::WriteFinishRequest, public Recorder {
 public:
  explicit HostWriteFinish(varnapi::HostAudioFormat* fmt, CallLog* log = nullptr, varnapi::MessageSink* sink = nullptr)
      : Recorder(log, "request"), format(fmt), messageSink(sink) {}
  varnapi::MessageSink* getMessageSink() override;
  std::int32_t getSkipTrailingMetadata() override;
  varnapi::HostAudioFormat* getAudioFormat() override;

  varnapi::HostAudioFormat* format;
  varnapi::MessageSink* messageSink;
  std::int32_t skipTrailingMetadata = 0;
};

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
  std::vector<std::int32_t> notified;
};

}  // namespace varnhost
