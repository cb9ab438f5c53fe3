/*
 * Carries the host's side of a file export as three request objects, one per kind of call. The
 * remaining public fields are for the caller to fill beforehand or to read afterwards. Formats,
 * sinks and sample buffers are raw pointers that are not freed here, so the caller keeps them
 * alive through the call.
 */
#pragma once
// The requests of writing a file: its start, its blocks of samples, and its finish.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "Recorder.h"

namespace varnhost {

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
  // All bits are set until the plug-in answers, so a test of any bit succeeds if
  // setSampleAccessFlags was never called.
  std::uint32_t sampleAccessFlags = 0xFFFFFFFF;
  std::u16string formatDescription;
  std::uint64_t handle = 0;
};

// firstFrame, frameCount and buffers are not constructor arguments: until the caller sets them,
// the plug-in is told of zero frames and gets null for every channel.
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

}  // namespace varnhost
