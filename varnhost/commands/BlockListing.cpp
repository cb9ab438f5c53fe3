/*
 * Sorts metadata blocks into three kinds by comparing each type with two known ones, and streams
 * the list as JSON by hand, with the library quoting single values.
 */
#include "BlockListing.h"

#include <nlohmann/json.hpp>

namespace varnhost {

std::string_view blockKind(const BlockType& type) {
  if (type == kXmpBlockType) return "xmp";
  if (type == kPreservedChunkBlockType) return "chunk";
  return "other";
}

void writeBlocksJson(std::ostream& out, OpenedFile& file) {
  const std::vector<ListedBlock>& blocks = file.info().blocks;
  out << '[';
  for (std::size_t i = 0; i < blocks.size(); ++i) {
    const ListedBlock& block = blocks[i];
    // The comma goes before each element but the first, so an empty list gives [].
    out << (i == 0 ? "" : ",") << "{\"index\":" << block.index << ",\"kind\":\"" << blockKind(block.type) << '"';
    if (block.type == kPreservedChunkBlockType) out << ",\"id\":" << nlohmann::json(chunkId(file, block));
    out << ",\"placement\":" << nlohmann::json(block.placement) << ",\"size\":" << block.size
        << ",\"type\":" << nlohmann::json(block.type.text()) << '}';
  }
  out << ']';
}

}  // namespace varnhost
