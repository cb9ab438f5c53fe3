#pragma once
#include <cstdint>
#include <vector>

namespace varn {

// One top-level chunk as the scan found it.
struct ChunkInfo {
  std::uint32_t id = 0;
  std::uint64_t size = 0;           // payload size after the "ds64" override and the cut at the end of the file
  std::uint64_t headerOffset = 0;   // file offset of the id
  std::uint64_t payloadOffset = 0;  // headerOffset + kChunkHeaderSize
};

using ChunkTable = std::vector<ChunkInfo>;

// Whether a chunk with this id becomes a metadata block: every id but "fmt ", "data", "ds64" and the fillers
// "JUNK", "JUNQ", "FLLR".
bool isMetadataChunkId(std::uint32_t id);

// The entries with that id, in file order.
ChunkTable chunksWithId(const ChunkTable& table, std::uint32_t id);

}  // namespace varn
