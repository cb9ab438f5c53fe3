// Listing the kept chunks of an opened file as the host's metadata blocks, and serving their bytes.
#include <optional>

#include "wave/ChunkLayouts.h"
#include "wave/LittleEndian.h"
#include "wave/MetadataBlocks.h"

namespace varn {

namespace {

constexpr std::int64_t kLargestBlockRead = std::int64_t{1} << 31;

// Where a chunk lies relative to the sample data: below 0.5 before it, 0.5 to 1.0 after it, scaled by how far
// into the part of the file before or after the data it starts. In a file without sample data every chunk lies
// after it, scaled over the whole file.
double placementOf(std::uint64_t payloadOffset, const WaveFileReader& file) {
  const std::uint64_t p = payloadOffset;
  const std::optional<WaveFileReader::DataSpan> data = file.sampleDataSpan();
  const std::uint64_t length = file.fileSize();
  if (data && p <= data->begin) return 0.5 * static_cast<double>(p) / static_cast<double>(length);
  const std::uint64_t d1 = data ? data->end : 0;
  if (p == d1 || length == d1) return 1.0;
  // Unsigned differences: a chunk between two data chunks lands above 1.
  return 0.5 + 0.5 * static_cast<double>(p - d1) / static_cast<double>(length - d1);
}

bool isXmp(const ChunkInfo& chunk) { return chunk.id == kIdPMX; }

const ChunkInfo* otherChunk(const WaveFileReader& file, std::int32_t index) {
  if (index < 0 || static_cast<std::size_t>(index) >= file.otherChunks().size()) return nullptr;
  return &file.otherChunks()[static_cast<std::size_t>(index)];
}

// The block a chunk stands for: an XMP packet is the payload, any other chunk travels with its header.
MetadataBlock blockOf(const ChunkInfo& chunk, std::int32_t index, const WaveFileReader& file) {
  MetadataBlock block;
  block.index = index;
  block.placement = placementOf(chunk.payloadOffset, file);
  if (isXmp(chunk)) {
    block.type = kXmpBlockType;
    block.size = static_cast<std::int64_t>(chunk.size);
  } else {
    block.type = kPreservedChunkBlockType;
    block.size = static_cast<std::int64_t>(chunk.size) + kChunkHeaderSize;
  }
  return block;
}

// offset + length within size, checked without forming a sum that could overflow.
bool rangeWithin(std::int64_t offset, std::int64_t length, std::int64_t size) {
  return offset >= 0 && length >= 0 && offset <= size && length <= size - offset;
}

}  // namespace

BlockListing listMetadataBlock(const WaveFileReader& file, std::int32_t index, MetadataBlock& block) {
  const ChunkInfo* chunk = otherChunk(file, index);
  if (chunk == nullptr) return BlockListing::kEndOfList;
  block = blockOf(*chunk, index, file);
  if (isXmp(*chunk) && chunk->size == 0) return BlockListing::kNothing;
  return BlockListing::kBlock;
}

WaveResult<> readMetadataBlockBytes(WaveFileReader& file, std::int32_t index, std::int64_t offset, std::int64_t length,
                                    void* destination) {
  const ChunkInfo* chunk = otherChunk(file, index);
  if (chunk == nullptr) return waveError(kWaveNoSuchBlock);
  const MetadataBlock block = blockOf(*chunk, index, file);
  if (!rangeWithin(offset, length, block.size)) return waveError(kWaveRangeOutsideBlock);
  // XMP offsets count from the payload, preserved-chunk offsets from the chunk header.
  const std::int64_t fromHeader = isXmp(*chunk) ? offset + kChunkHeaderSize : offset;
  const auto chunkLength = static_cast<std::int64_t>(chunk->size) + kChunkHeaderSize;
  if (destination == nullptr || !rangeWithin(fromHeader, length, chunkLength) || length >= kLargestBlockRead) {
    return waveError(kWaveReadRefused);
  }
  return file.readFileBytes(chunk->headerOffset + static_cast<std::uint64_t>(fromHeader),
                            static_cast<std::uint32_t>(length), destination);
}

}  // namespace varn
