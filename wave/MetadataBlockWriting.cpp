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

// Copies the block's bytes in pieces through buffer. False when a host read or a chunk write fails; a failed
// read stops the copy at once.
enum class CopyOutcome { kCopied, kWriteFailed, kReadFailed };

CopyOutcome copyBlockBytes(WaveFileWriter& file, MetadataBlockSource& source, std::int32_t index, const BlockCopy& copy,
                           std::vector<std::byte>& buffer) {
  std::int64_t done = 0;
  while (done < copy.length) {
    const std::int64_t piece = std::min<std::int64_t>(copy.length - done, static_cast<std::int64_t>(buffer.size()));
    if (!source.blockBytes(index, buffer.data(), copy.offset + done, piece)) return CopyOutcome::kReadFailed;
    if (!file.writeChunkBytes(buffer.data(), static_cast<std::uint32_t>(piece))) return CopyOutcome::kWriteFailed;
    done += piece;
  }
  return CopyOutcome::kCopied;
}

// Writes one block; false when it could not be written as it should. `readFailed` asks the pass to stop.
bool writeBlock(WaveFileWriter& file, MetadataBlockSource& source, std::int32_t index, BlockKind kind,
                std::int64_t size, bool& readFailed) {
  BlockCopy copy;
  if (kind == BlockKind::kXmp) {
    if (size < 0 || size > kMaxChunkPayload) return false;
    copy = {kIdPMX, 0, size};
  } else {
    if (size > kMaxChunkPayload + kChunkHeaderSize) return false;
    std::array<std::byte, kChunkHeaderSize> header{};
    if (!source.blockBytes(index, header.data(), 0, kChunkHeaderSize)) return false;
    const auto id = readLE<std::uint32_t>(header, 0);
    if (isStructuralChunkId(id)) return false;
    // A block without an id is copied whole, its own header included.
    copy = id != 0 ? BlockCopy{id, kChunkHeaderSize, size - kChunkHeaderSize} : BlockCopy{0, 0, size};
  }
  // Id 0 begins no chunk of its own, but marks where the copied block lies, so that it is padded like a chunk
  // and, should the disk fill, not left half-written.
  if (!file.beginChunk(copy.chunkId)) return false;

  std::vector<std::byte> buffer(static_cast<std::size_t>(
      std::clamp<std::int64_t>(copy.length, 1, static_cast<std::int64_t>(kMetadataCopyBufferSize))));
  const CopyOutcome outcome = copyBlockBytes(file, source, index, copy, buffer);
  // The chunk's size says what was copied, also after a failed read.
  const bool ended = file.endChunk().ok();
  if (outcome == CopyOutcome::kReadFailed) {
    readFailed = true;
    return false;
  }
  return outcome != CopyOutcome::kWriteFailed && ended;
}

}  // namespace

WaveResult<> writeMetadataBlocks(WaveFileWriter& file, MetadataBlockSource& source, bool atEnd) {
  bool result = true;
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

    bool readFailed = false;
    // Once a block fails, the pass has failed, even if later blocks are written.
    if (!writeBlock(file, source, index, kind, size, readFailed)) result = false;
    if (readFailed) return waveError(kWaveWriteFailed);
  }
  if (!result) return waveError(kWaveWriteFailed);
  return {};
}

}  // namespace varn
