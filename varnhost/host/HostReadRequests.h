/*
 * Carries the parameters of read operations in public fields, which the plug-in fetches through
 * virtual getters. The host creates a request, fills its fields and passes it on. Opening also
 * brings results back, stored by the setters of HostOpenFile. The three read requests have no
 * setters: their output goes into memory the host points them to, which they neither allocate nor
 * free.
 */
#pragma once
// The requests of reading a file: opening it, then its samples as floats, its sample bytes as stored, and its
// metadata blocks' bytes.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "Recorder.h"

namespace varnhost {

class HostOpenFile : public varnapi::OpenFileRequest, public Recorder {
 public:
  // Takes the path by value and moves it into the field, so the request has its own copy and the
  // caller's string may go away.
  explicit HostOpenFile(std::u16string filePath, CallLog* log = nullptr, varnapi::MessageSink* sink = nullptr)
      : Recorder(log, "request"), path(std::move(filePath)), messageSink(sink) {}
  varnapi::MessageSink* getMessageSink() override;
  const char16_t* getPath() override;
  void setHandle(std::uint64_t h) override;
  void setSampleAccessFlags(std::uint32_t flags) override;
  void setFormatDescription(const char16_t* text) override;
  void setBitRate(std::uint32_t bps) override;

  std::u16string path;
  // Borrowed, and null unless the caller passes a sink.
  varnapi::MessageSink* messageSink;
  // This field and the three below start at zero or empty and change when the plug-in calls the
  // matching setter. A value left at its default may therefore mean that the setter was not
  // called.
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
  // The position in the vector is the channel number. The buffers belong to the host and must stay
  // valid until the read is over.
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
  // Null until the host sets it, so it must be set together with byteCount before the request is
  // used.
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

}  // namespace varnhost
