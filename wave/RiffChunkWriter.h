#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "tovcore/ByteStreams.h"
#include "tovcore/File.h"
#include "wave/ChunkLayouts.h"

namespace varn {

// A chunk as the writer laid it out. Id 0 stands for a block copied whole, its own header among its bytes.
struct WrittenChunk {
  std::uint32_t id = 0;
  std::uint64_t headerPosition = 0;
  std::optional<std::uint64_t> end;  // end of the payload, pad byte excluded, once the chunk is ended
};

// The output side of one file: a platform stream with a buffer over it, the chunks laid out so far, and what
// the size fix-ups at closing need, all its own. The streams throw on failure; so do these operations, and
// the caller marks the writer failed.
class RiffChunkWriter {
 public:
  // What an open data chunk and the RIFF size hold until closing ("read to the end of the file"), so that a
  // file cut short by a crash still reads up to where it stopped.
  static constexpr std::uint32_t kUnknownSize = kSizeUnknown;

  // A chunk begun: what endChunk needs to end it. Only beginChunk makes one; it stands for its chunk until the
  // writer closes.
  class Chunk {
   private:
    friend class RiffChunkWriter;
    explicit Chunk(std::size_t index) : index_(index) {}
    std::size_t index_;  // in chunks_
  };

  // Opens the streams on file and writes the RIFF header, then with reserveForRF64 the "JUNK" chunk that
  // keeps room for "ds64". frameBytes (channels × bytes per sample) gives the sample count of a data chunk
  // cut short.
  void open(const tovcore::File& file, int streamFlags, std::uint32_t frameBytes, bool reserveForRF64);

  bool isOpen() const { return platformStream_ && bufferedStream_; }
  bool isWritable() const { return isOpen() && !failed_; }
  // A write through the streams failed: what the file holds from then on is only settled at closing.
  void markFailed() { failed_ = true; }

  // Writes a header of unknown size, as "JUNK" (padding) for any id but "data" until the chunk is ended.
  // Id 0 writes nothing: it marks where a block copied whole begins.
  Chunk beginChunk(std::uint32_t id);
  // Bytes at the current position, or at offset in the payload of chunk.
  void writeBytes(const void* bytes, std::uint32_t count);
  void writePayloadAt(Chunk chunk, std::uint64_t offset, const void* bytes, std::uint32_t count);
  // Ends chunk at the current position: patches its id and size together, then pads.
  void endChunk(Chunk chunk);
  // Hands the buffered bytes on, applies the size fix-ups, closes the streams and resets every field. Throws
  // when not everything reached the file (also after an earlier failed write); the sizes then describe the
  // chunks the file holds whole. A chunk not ended becomes padding.
  void closeWriter(std::uint64_t sampleCount);

 private:
  WrittenChunk& chunkOf(Chunk handle);
  void applySizeFixups(std::uint64_t sampleCount, std::uint64_t end);
  std::uint64_t settleChunks(std::uint64_t length);
  std::uint64_t settleCutChunk(WrittenChunk& chunk, std::uint64_t length);

  std::unique_ptr<tovcore::OPlatformByteStream> platformStream_;
  std::unique_ptr<tovcore::OBufferedByteStream> bufferedStream_;
  std::uint64_t riffSizePosition_ = 0;
  std::optional<std::uint64_t> reservePosition_;  // the "JUNK" chunk kept for "ds64", when one was written
  std::uint64_t dataPayloadSize_ = 0;
  std::uint32_t frameBytes_ = 0;
  bool failed_ = false;
  bool dataCut_ = false;
  std::vector<WrittenChunk> chunks_;  // every chunk begun, in file order
};

}  // namespace varn
