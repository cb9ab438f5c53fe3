#include "wave/ChunkInfo.h"

namespace varn {

ChunkTable chunksWithId(const ChunkTable& table, std::uint32_t id) {
  ChunkTable found;
  for (const ChunkInfo& chunk : table) {
    if (chunk.id == id) found.push_back(chunk);
  }
  return found;
}

}  // namespace varn
