#pragma once
#include <cstdint>
#include <memory>

#include "tovcore/ByteStreams.h"

namespace varn {

// The output side of one file: a platform stream with a buffer over it, and what the size fix-ups need.
struct RiffChunkWriter {
  std::unique_ptr<tovcore::OPlatformByteStream> platformStream;
  std::unique_ptr<tovcore::OBufferedByteStream> bufferedStream;
  std::uint64_t riffSizePosition = 0;
  bool reserveWritten = false;
  std::uint32_t lastChunkId = 0;
  std::uint64_t dataPayloadSize = 0;
  std::uint64_t reservePosition = 0;

  bool isOpen() const { return platformStream && bufferedStream; }

  // Writes the id and a zero size; returns the header position.
  std::uint64_t beginChunk(std::uint32_t id);
  // Patches the size of the chunk whose header is at headerPosition (end 0: the current position), then pads.
  void endChunk(std::uint64_t headerPosition, std::uint64_t endPosition);
  // Hands the buffered bytes on, applies the size fix-ups, closes the streams and resets every field.
  void closeWriter(std::uint64_t sampleCount);
  void applySizeFixups(std::uint64_t sampleCount);
};

}  // namespace varn
