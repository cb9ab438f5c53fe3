#pragma once
// The request objects the host hands to VarnInterface. Each is owned by the host and lives for one call; the
// plug-in never keeps a pointer to one after the call returns. Operations are listed in their interface order.
// Text is UTF-16 (char16_t) unless it is marked ASCII (char).
//
// The request pointer: VarnInterface takes it as void*, and the plug-in turns it back into a pointer to the
// class the selector names (VarnValues.h: an OpenFileRequest for selector 5, a HostAudioFormat for 6 and 13,
// ...). So the host must pass the address of that class's subobject: convert its own object to a pointer to the
// request class first, then to void* (requestPointer below does both). A pointer to a class derived from it
// turned into void* directly is the address of the whole object, which is another address wherever the request
// class is not the object's first base.
#include <cstdint>
#include <vector>

namespace varnapi {

// A list of the host's container type holding ASCII texts (file-name extensions without a dot).
using AsciiList = std::vector<const char*>;

class MessageSink {
 public:
  virtual void showMessage(const char16_t* text) = 0;

 protected:
  ~MessageSink() = default;
};

class PlugInInfoRequest {
 public:
  virtual void setInterfaceVersion(std::int32_t major, std::int32_t minor) = 0;
  virtual void setIdentity(const char* identifier, const char16_t* name) = 0;
  virtual void addImportFormat(const char16_t* formatName, std::int32_t a, const AsciiList& extensions,
                               std::int32_t b) = 0;
  virtual void addExportFormat(const char16_t* formatName, std::int32_t a, const AsciiList& extensions,
                               std::int32_t b) = 0;
  // The module's version ("1.4.0"), ASCII; called last, and only when the host passed
  // kDescribeWithModuleVersion as selector 0's parameter: a request class built from a header without this
  // operation has no entry for it in its table. The default ignores it.
  virtual void setModuleVersion(const char* version) { static_cast<void>(version); }

 protected:
  ~PlugInInfoRequest() = default;
};

class OpenFileRequest {
 public:
  virtual MessageSink* getMessageSink() = 0;
  virtual const char16_t* getPath() = 0;
  virtual void setHandle(std::uint64_t handle) = 0;
  virtual void setSampleAccessFlags(std::uint32_t flags) = 0;
  virtual void setFormatDescription(const char16_t* text) = 0;
  virtual void setBitRate(std::uint32_t bitsPerSecond) = 0;

 protected:
  ~OpenFileRequest() = default;
};

// The host's description of one audio format: of an opened file, of the default export, of an export.
class HostAudioFormat {
 public:
  static constexpr int kMetadataTypeTextSize = 256;

  virtual MessageSink* getMessageSink() = 0;
  virtual std::uint32_t getSampleRate() = 0;
  virtual void setSampleRate(std::uint32_t rate) = 0;
  virtual std::int32_t getSampleFormatCode() = 0;
  virtual void setSampleFormatCode(std::int32_t code) = 0;
  virtual std::uint64_t getChannelCount() = 0;
  virtual void setChannelCount(std::int64_t count) = 0;
  virtual std::uint32_t getChannelLabel(std::uint64_t index) = 0;
  virtual void setChannelLabel(std::uint64_t index, std::uint32_t label) = 0;
  virtual const char16_t* getSettingsText() = 0;
  virtual void setSettingsText(const char16_t* text) = 0;
  virtual void setMimeType(const char* mimeType) = 0;
  virtual void setFileTypeCode(std::uint32_t code) = 0;
  virtual void setSampleAccessFlags(std::uint32_t flags) = 0;
  virtual void addMetadataBlock(std::int32_t index, const char* typeText, std::int64_t size, double placement) = 0;
  virtual std::int32_t getMetadataBlockCount() = 0;
  // typeText points at kMetadataTypeTextSize bytes that start empty.
  virtual bool getMetadataBlockInfo(std::int32_t index, char* typeText, std::int64_t* size, double* placement) = 0;
  virtual bool getMetadataBlockBytes(std::int32_t index, void* destination, std::int64_t offset,
                                     std::int64_t length) = 0;
  virtual void setDuration(std::int64_t frames) = 0;
  virtual std::int64_t getDuration() = 0;
  virtual void setExtensions(const AsciiList& extensions) = 0;

 protected:
  ~HostAudioFormat() = default;
};

class ReadSamplesRequest {
 public:
  virtual std::int64_t getFirstFrame() = 0;
  virtual std::int64_t getFrameCount() = 0;
  virtual float* getChannelBuffer(std::uint32_t channel) = 0;

 protected:
  ~ReadSamplesRequest() = default;
};

class ReadSampleBytesRequest {
 public:
  virtual std::uint64_t getByteOffset() = 0;
  virtual std::int64_t getByteCount() = 0;
  virtual void* getDestination() = 0;

 protected:
  ~ReadSampleBytesRequest() = default;
};

class ReadBlockRequest {
 public:
  virtual std::int32_t getBlockIndex() = 0;
  virtual std::int64_t getOffset() = 0;
  virtual std::int64_t getLength() = 0;
  virtual void* getDestination() = 0;

 protected:
  ~ReadBlockRequest() = default;
};

class ExportDescriptionRequest {
 public:
  virtual MessageSink* getMessageSink() = 0;
  virtual HostAudioFormat* getAudioFormat() = 0;
  virtual void setSizeEstimate(std::uint64_t bytes) = 0;
  virtual void setExportFlag(bool flag) = 0;
  virtual void setExportValue(std::int32_t value) = 0;
  virtual void setDescription(const char16_t* text) = 0;

 protected:
  ~ExportDescriptionRequest() = default;
};

class SettingsDialogRequest {
 public:
  virtual MessageSink* getMessageSink() = 0;
  virtual HostAudioFormat* getAudioFormat() = 0;
  virtual void* getParentWindow() = 0;
  virtual void setCancelled(std::uint8_t cancelled) = 0;
  virtual std::int64_t getDialogValue() = 0;

 protected:
  ~SettingsDialogRequest() = default;
};

class WriteStartRequest {
 public:
  virtual MessageSink* getMessageSink() = 0;
  virtual const char16_t* getPath() = 0;
  virtual HostAudioFormat* getAudioFormat() = 0;
  virtual void setSampleAccessFlags(std::uint32_t flags) = 0;
  virtual void setFormatDescription(const char16_t* text) = 0;
  virtual void setHandle(std::uint64_t handle) = 0;

 protected:
  ~WriteStartRequest() = default;
};

class WriteSamplesRequest {
 public:
  virtual MessageSink* getMessageSink() = 0;
  virtual std::int64_t getFirstFrame() = 0;
  virtual std::int64_t getFrameCount() = 0;
  // The host channel's samples: 32-bit float, or the file encoding itself for the types the host encodes.
  virtual const void* getChannelBuffer(std::uint32_t channel) = 0;

 protected:
  ~WriteSamplesRequest() = default;
};

class WriteFinishRequest {
 public:
  virtual MessageSink* getMessageSink() = 0;
  virtual std::int32_t getSkipTrailingMetadata() = 0;  // the low byte is the flag
  virtual HostAudioFormat* getAudioFormat() = 0;

 protected:
  ~WriteFinishRequest() = default;
};

// Selectors 3 and 4 carry requests the plug-in only acknowledges.
class Selector3Request {
 public:
  virtual MessageSink* getMessageSink() = 0;

 protected:
  ~Selector3Request() = default;
};

class Selector4Request {
 public:
  virtual MessageSink* getMessageSink() = 0;
  virtual void notifyValue(std::int32_t value) = 0;

 protected:
  ~Selector4Request() = default;
};

// Selector 9's request is opaque to the plug-in.
class Selector9Request;

}  // namespace varnapi

// The one exported entry: selector 0–19, a 64-bit parameter (a file handle where one is needed) and a request
// (see the request pointer above). A host finds it by this name: dlsym(module, kVarnInterfaceSymbol).
extern "C" using VarnInterfaceFn = std::int32_t(std::uint32_t selector, std::uint64_t parameter, void* request);
inline constexpr char kVarnInterfaceSymbol[] = "VarnInterface";

namespace varnapi {

// The request argument for VarnInterface: requestPointer<OpenFileRequest>(&myOpenRequest).
template <typename RequestClass>
void* requestPointer(RequestClass* request) {
  return request;
}

}  // namespace varnapi
