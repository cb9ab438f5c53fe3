#pragma once
#include <cstdint>
#include <initializer_list>
#include <vector>

#include "VarnRequests.h"
#include "plugin/VarnInterfaceTemplate.h"
#include "plugin/WaveFileWrapper.h"
#include "tovcore/Text.h"
#include "wave/WaveError.h"
#include "wave/WriteDestination.h"

namespace varn {

using handles::WaveFileWrapper;

// The module's version, from its "VERSION" resource, to a host that asked for it on selector 0; nothing when
// the module holds no version. After describePlugIn, which started the module.
void reportModuleVersion(varnapi::PlugInInfoRequest& request);

// The WAV plug-in. One object lives for one VarnInterface call; its only state is the message sink.
class VarnWavInterface : public VarnPrivateInterfaceTemplate<WaveFileWrapper, WaveFileWrapper> {
 public:
  std::int32_t describePlugIn(varnapi::PlugInInfoRequest* request) override;
  std::int32_t onSelector1() override;
  std::int32_t shutDown() override;
  std::int32_t openForReading(varnapi::OpenFileRequest* request) override;
  std::int32_t getFileInfo(WaveFileWrapper* handle, varnapi::HostAudioFormat* format) override;
  std::int32_t readSamples(WaveFileWrapper* handle, varnapi::ReadSamplesRequest* request) override;
  std::int32_t readStoredSamples(WaveFileWrapper* handle, std::uint64_t byteOffset, std::int64_t byteCount,
                                 void* destination) override;
  std::int32_t readMetadataBlock(WaveFileWrapper* handle, std::int32_t blockIndex, std::int64_t offset,
                                 std::int64_t length, void* destination) override;
  std::int32_t getDefaultFormat(varnapi::HostAudioFormat* format) override;
  std::int32_t describeExport(varnapi::ExportDescriptionRequest* request) override;
  std::int32_t editSettings(varnapi::HostAudioFormat* format, void* parentWindow, std::int64_t value,
                            std::uint8_t* cancelled) override;
  std::int32_t startWriting(varnapi::WriteStartRequest* request, WaveFileWrapper** outHandle) override;
  std::int32_t writeSamples(WaveFileWrapper* handle, varnapi::WriteSamplesRequest* request) override;
  std::int32_t finishWriting(WaveFileWrapper* handle, std::uint8_t skipTrailingMetadata,
                             varnapi::HostAudioFormat* format) override;

  void setMessageSink(varnapi::MessageSink* sink) { messageSink_ = sink; }
  varnapi::MessageSink* messageSink() const { return messageSink_; }

  // Sends text to the message sink; without a sink the message is dropped.
  void showMessage(const tovcore::UString& text) const;
  // Localizes a key string, fills its placeholders with `values` (localizedText) and sends it.
  void showLocalized(const char* keyString, std::initializer_list<tovcore::UString> values = {}) const;
  // The specific message of a container error, after the caller's general one.
  void reportWaveError(const WaveError& error) const;
  // What a replacement could not carry over from the file it replaced, one message each; the export succeeded.
  void reportNotCarried(const std::vector<NotCarried>& notCarried) const;
  // A message for each rule the scan of an opened file applied to mend it.
  void reportScanRepairs(const WaveFileReader& file) const;

 private:
  varnapi::MessageSink* messageSink_ = nullptr;
};

}  // namespace varn
