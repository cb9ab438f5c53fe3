/*
 * Sorts out scanned chunks by id, telling metadata from audio structure and filler.
 */
#include "wave/ChunkInfo.h"

#include <algorithm>
#include <array>

#include "wave/LittleEndian.h"

namespace varn {

bool isMetadataChunkId(std::uint32_t id) {
  static constexpr std::array<std::uint32_t, 6> kNotMetadata{kIdFmt, kIdData, kIdDs64, kIdJUNK, kIdJUNQ, kIdFLLR};
  return std::find(kNotMetadata.begin(), kNotMetadata.end(), id) == kNotMetadata.end();
}

// Returns copies in table order, so the result does not depend on the table's lifetime; no match
// gives an empty table.
ChunkTable chunksWithId(const ChunkTable& table, std::uint32_t id) {
  ChunkTable found;
  for (const ChunkInfo& chunk : table) {
    if (chunk.id == id) found.push_back(chunk);
  }
  return found;
}

}  // namespace varn
