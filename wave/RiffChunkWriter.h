#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "tovcore/ByteStreams.h"
#include "wave/ChunkLayouts.h"

namespace varn {

// A chunk as the writer laid it out. Id 0 stands for a block copied whole, its own header among its bytes.
struct WrittenChunk {
  std::uint32_t id = 0;
  std::uint64_t headerPosition = 0;
  std::uint64_t end = 0;  // end of the payload, pad byte excluded; known once the chunk is ended
  bool ended = false;
};

// The output side of one file: a platform stream with a buffer over it, and what the size fix-ups need.
struct RiffChunkWriter {
  // What an open data chunk and the RIFF size hold until closing ("read to the end of the file"), so that a
  // file cut short by a crash still reads up to where it stopped.
  static constexpr std::uint32_t kUnknownSize = kSizeUnknown;

  std::unique_ptr<tovcore::OPlatformByteStream> platformStream;
  std::unique_ptr<tovcore::OBufferedByteStream> bufferedStream;
  std::uint64_t riffSizePosition = 0;
  bool reserveWritten = false;
  std::uint32_t lastChunkId = 0;
  std::uint64_t dataPayloadSize = 0;
  std::uint64_t reservePosition = 0;
  std::uint32_t frameBytes = 0;  // channels × bytes per sample, for the sample count of a data chunk cut short
  // A write through the streams failed: what the file holds from then on is only settled at closing.
  bool failed = false;
  std::vector<WrittenChunk> chunks;  // every chunk begun, in file order

  bool isOpen() const { return platformStream && bufferedStream; }
  bool isWritable() const { return isOpen() && !failed; }
  bool hasChunk(std::uint32_t id) const;

  // Writes the id and a zero size (the unknown size for "data"); returns the header position. Id 0 writes
  // nothing: it marks where a block copied whole begins.
  std::uint64_t beginChunk(std::uint32_t id);
  // Patches the size of the chunk whose header is at headerPosition (end 0: the current position), then pads.
  void endChunk(std::uint64_t headerPosition, std::uint64_t endPosition);
  // Hands the buffered bytes on, applies the size fix-ups, closes the streams and resets every field. Throws
  // when not everything reached the file (also after an earlier failed write); the sizes then describe the
  // chunks the file holds whole.
  void closeWriter(std::uint64_t sampleCount);
  void applySizeFixups(std::uint64_t sampleCount, std::uint64_t end);

 private:
  std::uint64_t settleChunks(std::uint64_t length);
  std::uint64_t settleCutChunk(WrittenChunk& chunk, std::uint64_t length);
  bool dataCut_ = false;
};

}  // namespace varn
