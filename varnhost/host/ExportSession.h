#pragma once
// One file being exported: started through selector 17, fed through selector 18, finished through selector 19.
//
// The caller describes the export in a HostFormat (rate, format code, channel count and labels, settings text,
// duration, the metadata blocks to carry; a subclass may serve the blocks from elsewhere) and then hands over
// interleaved frames, as 32-bit float or as the stored encoding of the type being written. The session splits
// them into one buffer per host channel in what the plug-in asks for when the file starts: the stored encoding,
// which the host encodes (HostSampleCodec), when its sample access flags say so (the types 1, 20, 30, 40, 50),
// 32-bit float otherwise (the types it converts itself: 2, 3, 10, 60, 61).
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "HostObjects.h"
#include "HostSession.h"

namespace varnhost {

class ExportSession {
 public:
  // expectedSampleType: the type the host asked for (ExportTarget::sampleType), which decides the buffers.
  ExportSession(HostSession& session, std::string path, HostFormat& format, std::int32_t expectedSampleType);
  // An unfinished file is closed through selector 12: whatever reached it stays on disk.
  ~ExportSession();
  ExportSession(const ExportSession&) = delete;
  ExportSession& operator=(const ExportSession&) = delete;

  // Selector 17. Returns the plug-in's result; anything but 0 leaves no file handle.
  std::int32_t start();

  std::uint32_t channels() const { return channels_; }
  HostSession& host() const { return session_; }
  // The plug-in's estimate of the whole file (selector 14) for the frames expected, or written so far where
  // more went than the host announced: what the destination needs room for.
  std::uint64_t expectedFileBytes();
  std::int32_t sampleType() const { return sampleType_; }
  // Whether the channel buffers hold the stored encoding (else 32-bit float), as the plug-in asked on start.
  bool hostEncodes() const { return hostEncodes_; }
  // Bytes per sample of the stored encoding the host hands over (meaningful when hostEncodes()).
  std::uint32_t storedBytes() const { return storedBytes_; }
  const std::u16string& formatDescription() const { return description_; }
  std::uint64_t framesWritten() const { return nextFrame_; }
  // Float samples beyond full scale (magnitude above 1) written for an integer type, which clips them.
  std::uint64_t clippedSamples() const { return clipped_; }

  // One block of frames split into the plug-in's channel buffers, ready for selector 18. The prepare functions
  // read nothing of the session but its format, so that one block can be prepared on another thread while the
  // previous one is written. A block may point into the frames it was prepared from (mono needs no copy): they
  // must stay until the block is written.
  class Block {
   public:
    std::uint64_t frames() const { return frames_; }

   private:
    friend class ExportSession;
    std::uint64_t frames_ = 0;
    std::uint64_t clipped_ = 0;  // float samples beyond full scale, for an integer type
    // One buffer per host channel, reused from block to block.
    std::vector<std::vector<std::byte>> channelBytes_;
    std::vector<std::vector<float>> channelFloats_;
    std::vector<const void*> buffers_;
  };

  // Interleaved float frames (at most framesPerBlock) into a block; after start().
  void prepareFloat(Block& block, const float* interleaved, std::uint64_t frames) const;
  // The same for interleaved frames already in the stored encoding of the type being written.
  void prepareStored(Block& block, const std::byte* interleaved, std::uint64_t frames) const;
  // Selector 18 for a prepared block, continuing where the last write ended.
  std::int32_t write(const Block& block);

  // Selector 19; the handle is gone afterwards whatever the result.
  std::int32_t finish(bool skipTrailingMetadata = false);
  // Selector 12 instead of finishing: the file keeps what was written, without the trailing metadata.
  void abandon();

  // Frames per write: a power of two that keeps a block of the widest items within a few MiB, so that the
  // stages of an export pass it on in the processor's caches, and that makes silence reach the file as whole
  // all-zero pieces, which it leaves as holes.
  static std::uint64_t framesPerBlock(std::uint32_t channels);

 private:
  void checkStarted() const;

  HostSession& session_;
  std::string path_;
  HostFormat& format_;
  std::int32_t sampleType_;
  std::uint32_t channels_ = 0;
  bool hostEncodes_ = false;
  std::uint32_t storedBytes_ = 0;
  std::u16string description_;
  std::uint64_t handle_ = 0;
  std::uint64_t nextFrame_ = 0;
  std::uint64_t clipped_ = 0;
};

}  // namespace varnhost
