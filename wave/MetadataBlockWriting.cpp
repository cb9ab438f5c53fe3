// The host's metadata blocks written back as chunks, in two passes: before the sample data and after it.
#include <algorithm>
#include <array>
#include <exception>
#include <vector>

#include "tovcore/Guid.h"
#include "wave/ChunkLayouts.h"
#include "wave/LittleEndian.h"
#include "wave/MetadataBlocks.h"

namespace varn {

namespace {

// A chunk's size field is 32 bits wide; a block whose payload does not fit cannot be written as a chunk.
constexpr std::int64_t kMaxChunkPayload = k4GiB - 1;
constexpr double kAtEndPlacement = 0.5;

enum class BlockKind { kXmp, kPreservedChunk, kOther };

BlockKind blockKind(const char* typeText) {
  try {
    const tovcore::Guid type(typeText);
    if (type == tovcore::Guid(kXmpBlockType)) return BlockKind::kXmp;
    if (type == tovcore::Guid(kPreservedChunkBlockType)) return BlockKind::kPreservedChunk;
  } catch (const std::exception&) {
    // Text that is no GUID at all names no block type of ours either.
  }
  return BlockKind::kOther;
}

// Chunks that make up the file's own structure; a preserved block claiming one of these ids would corrupt it.
bool isStructuralChunkId(std::uint32_t id) { return id == kIdFmt || id == kIdData || id == kIdDs64; }

// What one block turns into: a chunk of its own (id not 0), or its bytes copied as they are (id 0).
struct BlockCopy {
  std::uint32_t chunkId = 0;
  std::int64_t offset = 0;
  std::int64_t length = 0;
};

// What became of a block: written, not written as it should (the pass fails but goes on with the next block),
// or its bytes could not be read from the source (the pass stops at once). It stands apart from WaveResult
// because the pass needs the difference; the pass itself answers with one WaveError.
enum class BlockOutcome { kWritten, kNotWritten, kReadFailed };

// Copies the block's bytes in pieces through buffer; a failed read or write stops the copy at once.
BlockOutcome copyBlockBytes(WaveFileWriter& file, MetadataBlockSource& source, std::int32_t index,
                            const BlockCopy& copy, std::vector<std::byte>& buffer) {
  std::int64_t done = 0;
  while (done < copy.length) {
    const std::int64_t piece = std::min<std::int64_t>(copy.length - done, static_cast<std::int64_t>(buffer.size()));
    if (!source.blockBytes(index, buffer.data(), copy.offset + done, piece)) return BlockOutcome::kReadFailed;
    if (!file.writeChunkBytes(buffer.data(), static_cast<std::uint32_t>(piece))) return BlockOutcome::kNotWritten;
    done += piece;
  }
  return BlockOutcome::kWritten;
}

BlockOutcome writeBlock(WaveFileWriter& file, MetadataBlockSource& source, std::int32_t index, BlockKind kind,
                        std::int64_t size) {
  BlockCopy copy;
  if (kind == BlockKind::kXmp) {
    if (size < 0 || size > kMaxChunkPayload) return BlockOutcome::kNotWritten;
    copy = {kIdPMX, 0, size};
  } else {
    if (size > kMaxChunkPayload + kChunkHeaderSize) return BlockOutcome::kNotWritten;
    std::array<std::byte, kChunkHeaderSize> header{};
    // A header the source cannot give leaves this block out; the pass goes on.
    if (!source.blockBytes(index, header.data(), 0, kChunkHeaderSize)) return BlockOutcome::kNotWritten;
    const auto id = readLE<std::uint32_t>(header, chunk_header::kId);
    if (isStructuralChunkId(id)) return BlockOutcome::kNotWritten;
    // A block without an id is copied whole, its own header included.
    copy = id != 0 ? BlockCopy{id, kChunkHeaderSize, size - kChunkHeaderSize} : BlockCopy{0, 0, size};
  }
  // Id 0 begins no chunk of its own, but marks where the copied block lies, so that it is padded like a chunk
  // and, should the disk fill, not left half-written.
  if (!file.beginChunk(copy.chunkId)) return BlockOutcome::kNotWritten;

  std::vector<std::byte> buffer(static_cast<std::size_t>(
      std::clamp<std::int64_t>(copy.length, 1, static_cast<std::int64_t>(kMetadataCopyBufferSize))));
  const BlockOutcome outcome = copyBlockBytes(file, source, index, copy, buffer);
  // The chunk's size says what was copied, also after a failed read.
  const bool ended = file.endChunk().ok();
  if (outcome == BlockOutcome::kWritten && !ended) return BlockOutcome::kNotWritten;
  return outcome;
}

}  // namespace

WaveResult<> writeMetadataBlocks(WaveFileWriter& file, MetadataBlockSource& source, bool atEnd) {
  bool allWritten = true;
  const std::int32_t count = source.blockCount();
  for (std::int32_t index = 0; index < count; ++index) {
    MetadataBlockSource::BlockInfo info;
    if (!source.blockInfo(index, info)) continue;
    // A NaN placement compares false both ways; it belongs to the end, like every placement not below 0.5.
    const bool belongsAtEnd = !(info.placement < kAtEndPlacement);
    if (belongsAtEnd != atEnd) continue;

    const BlockKind kind = blockKind(info.type.c_str());
    const std::int64_t size = info.size;
    if (kind == BlockKind::kOther || (kind == BlockKind::kPreservedChunk && size <= kChunkHeaderSize)) continue;

    // Once a block fails, the pass has failed, even if later blocks are written.
    const BlockOutcome outcome = writeBlock(file, source, index, kind, size);
    if (outcome == BlockOutcome::kReadFailed) return waveError(kWaveWriteFailed);
    if (outcome == BlockOutcome::kNotWritten) allWritten = false;
  }
  if (!allWritten) return waveError(kWaveWriteFailed);
  return {};
}

}  // namespace varn
