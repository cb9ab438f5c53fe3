#pragma once
// One file opened for reading the way a host opens it. Construction asks the plug-in to open the path
// (selector 5) and, when it does, for the file's format (selector 6); the reads go through the handle
// (selectors 7, 8 and 10); destruction closes the handle (selector 12). Nothing here throws for a file the
// plug-in refuses: ask isOpen() and result(), and messages() holds what the plug-in said.
//
// Samples reach the caller as interleaved 32-bit float, whichever way the plug-in serves them: for access
// flags with bit 0 (the stored types 1, 20, 30, 40, 50) the host reads the stored bytes and decodes them with
// its own convention (HostSampleCodec); otherwise the plug-in converts them into one buffer per channel and
// the host interleaves those. Large ranges are split into calls of kSamplesPerCall samples at most (256 KiB of
// the widest samples), so that no call asks the plug-in for much memory and each piece stays in the cache.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "HostObjects.h"
#include "HostSampleCodec.h"
#include "VarnValues.h"

namespace varnhost {

class HostSession;

// How the host reaches the plug-in's entry: a loaded module (HostSession) or, in the fuzzer, the entry linked in.
using PluginCall = std::function<std::int32_t(std::uint32_t selector, std::uint64_t parameter, void* request)>;

// The type texts of the two kinds of block the plug-in lists.
using varnapi::kPreservedChunkBlockType;
using varnapi::kXmpBlockType;

// What the plug-in reported for the file with selector 6.
struct OpenedFileInfo {
  std::int64_t channels = 0;
  std::uint32_t sampleRate = 0;
  std::int32_t sampleFormatCode = 0;
  std::vector<std::pair<std::uint64_t, std::uint32_t>> labelCalls;  // the setChannelLabel calls, in order
  std::u16string settingsText;
  std::vector<ListedBlock> blocks;
  std::int64_t frames = 0;
};

// Frames fetched from the plug-in and not yet interleaved: the stored bytes (stored types) or one float buffer
// per channel (converted types). Fetching needs the handle, so it runs on one thread at a time; turning a block
// into interleaved float needs nothing but the block and may run on any thread (varnhost decode overlaps them).
class FetchedFrames {
 public:
  std::int64_t frames() const { return frames_; }
  std::int64_t channels() const { return channels_; }
  // Writes frames() × channels() interleaved floats.
  void toInterleaved(float* out) const;

 private:
  friend class OpenedFile;
  std::int32_t storedType_ = 0;  // 0: converted by the plug-in, planar holds the channels
  std::int64_t channels_ = 0;
  std::int64_t frames_ = 0;
  std::vector<std::byte> stored_;
  std::vector<float> planar_;
};

class OpenedFile {
 public:
  // Host-side refusals of a read, before the plug-in is asked: a range that is negative, past what a call can
  // address, or a file without a usable channel count or sample size.
  static constexpr std::int32_t kRangeRefused = varnapi::kResultBadArgument;
  // At most this many samples (frames × channels) per plug-in call.
  static constexpr std::int64_t kSamplesPerCall = std::int64_t{1} << 15;

  OpenedFile(HostSession& session, const std::string& path);
  // The messages the plug-in sends while opening go to `sink` (which may echo them); only those of this file's
  // open and format calls are kept in messages().
  OpenedFile(PluginCall call, HostMessageSink& sink, const std::string& path);
  ~OpenedFile();
  OpenedFile(const OpenedFile&) = delete;
  OpenedFile& operator=(const OpenedFile&) = delete;

  // True when both selector 5 and selector 6 returned 0; the handle is open until destruction.
  bool isOpen() const { return handle_ != 0; }
  // 0 when open; otherwise the plug-in's result of selector 5 (−1 refused, 9 unsupported layout, …) or of 6.
  std::int32_t result() const { return result_; }
  const std::vector<std::u16string>& messages() const { return messages_; }

  // What selector 5 reported.
  std::uint64_t handle() const { return handle_; }
  std::uint32_t accessFlags() const { return accessFlags_; }
  std::uint32_t bitRate() const { return bitRate_; }
  const std::u16string& description() const { return description_; }
  // What selector 6 reported.
  const OpenedFileInfo& info() const { return info_; }
  std::int64_t channels() const { return info_.channels; }
  std::int64_t frames() const { return info_.frames; }

  // The sample type the file's settings text names (0 when it names none).
  std::int32_t sampleType() const;
  // True when the host reads the stored bytes (selector 8) and decodes them itself.
  bool readsStoredBytes() const { return exchangesStoredBytes(accessFlags_); }
  // The stored type the host decodes, as it knows it from the sample format code (10 → 50, 20 → 40, 30 → 20,
  // 40 → 1; a 20-bit file decodes as its 3-byte container); 0 when the code is none of these.
  std::int32_t storedSampleType() const;
  // Bytes per stored sample for storedSampleType(), 0 when there is none.
  std::uint32_t storedBytesPerSample() const;

  // frameCount frames from firstFrame as interleaved float (channels() floats per frame) into `out`. Returns 0,
  // kRangeRefused, or the first failing plug-in result; on failure `out` may hold part of the range.
  std::int32_t readFrames(std::int64_t firstFrame, std::int64_t frameCount, float* out);
  // The same range fetched into `into` (its buffers are reused), to be interleaved later. Returns as above; on
  // failure `into` holds no frames.
  std::int32_t fetchFrames(std::int64_t firstFrame, std::int64_t frameCount, FetchedFrames& into);
  // byteCount bytes of the stored sample data from byteOffset (selector 8, one call). The plug-in's result.
  std::int32_t readStoredSamples(std::uint64_t byteOffset, std::int64_t byteCount, void* out);
  // length bytes of metadata block `index` from `offset` (selector 10, one call). The plug-in's result.
  std::int32_t readMetadataBlock(std::int32_t index, std::int64_t offset, std::int64_t length, void* out);

 private:
  void open(const std::string& path);
  void close();
  bool acceptsRange(std::int64_t firstFrame, std::int64_t frameCount) const;
  std::int32_t fetchStored(std::int64_t firstFrame, std::int64_t frameCount, FetchedFrames& into);
  std::int32_t fetchConverted(std::int64_t firstFrame, std::int64_t frameCount, FetchedFrames& into);
  std::int64_t framesPerCall() const;

  PluginCall call_;
  HostMessageSink& sink_;
  std::int32_t result_ = 0;
  std::vector<std::u16string> messages_;
  std::uint64_t handle_ = 0;
  std::uint32_t accessFlags_ = 0;
  std::uint32_t bitRate_ = 0;
  std::u16string description_;
  OpenedFileInfo info_;
  FetchedFrames piece_;  // readFrames' buffers, reused from call to call
};

}  // namespace varnhost
