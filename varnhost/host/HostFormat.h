/*
 * Keeps one audio format in plain public fields, which the plug-in reads and changes through the
 * virtual methods while Recorder logs the calls under the name "format". The host can fill the
 * fields before a call and read them back afterwards. Metadata goes through two separate lists:
 * addMetadataBlock fills addedBlocks, while the getMetadataBlock methods answer from blocks.
 */
#pragma once
// The host's audio format: what the plug-in reads of a file's format and writes a file in, with its metadata
// blocks.
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "MetadataBlocks.h"
#include "Recorder.h"

namespace varnhost {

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

  // Not owned, and null by default. The sink has to outlive its use through this object.
  varnapi::MessageSink* messageSink;
  std::uint32_t sampleRate = 0;
  std::int32_t sampleFormatCode = 0;
  std::int64_t channelCount = 0;
  std::map<std::uint64_t, std::uint32_t> channelLabels;  // missing: label 0
  // The setChannelLabel calls in order, repeats included, where channelLabels holds just the last
  // label for an index.
  std::vector<std::pair<std::uint64_t, std::uint32_t>> labelCalls;
  std::u16string settingsText;
  std::string mimeType;
  std::uint32_t fileTypeCode = 0;
  std::uint32_t sampleAccessFlags = 0;
  // What addMetadataBlock was told. An entry here does not become readable through
  // getMetadataBlockInfo or getMetadataBlockBytes.
  std::vector<ListedBlock> addedBlocks;
  std::vector<HostMetadataBlock> blocks;  // what getMetadataBlock* serve
  std::int64_t duration = 0;
  // Tells an empty list that was set from one that was never set: extensions is empty in both
  // cases.
  bool extensionsSet = false;
  std::vector<std::string> extensions;
};

}  // namespace varnhost
