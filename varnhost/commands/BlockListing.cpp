#include "BlockListing.h"

#include <nlohmann/json.hpp>

namespace varnhost {

namespace {

constexpr std::int64_t kChunkIdBytes = 4;

}  // namespace

std::string_view blockKind(const BlockType& type) {
  if (type == kXmpBlockType) return "xmp";
  if (type == kPreservedChunkBlockType) return "chunk";
  return "other";
}

std::string chunkId(OpenedFile& file, const ListedBlock& block) {
  if (block.type != kPreservedChunkBlockType || block.size < kChunkIdBytes) return "";
  char id[kChunkIdBytes] = {};
  if (file.readMetadataBlock(block.index, 0, kChunkIdBytes, id) != 0) return "";
  std::string text(id, kChunkIdBytes);
  for (char& c : text) {
    if (c < 0x20 || c > 0x7E) c = '?';
  }
  return text;
}

void writeBlocksJson(std::ostream& out, OpenedFile& file) {
  const std::vector<ListedBlock>& blocks = file.info().blocks;
  out << '[';
  for (std::size_t i = 0; i < blocks.size(); ++i) {
    const ListedBlock& block = blocks[i];
    out << (i == 0 ? "" : ",") << "{\"index\":" << block.index << ",\"kind\":\"" << blockKind(block.type) << '"';
    if (block.type == kPreservedChunkBlockType) out << ",\"id\":" << nlohmann::json(chunkId(file, block));
    out << ",\"placement\":" << nlohmann::json(block.placement) << ",\"size\":" << block.size
        << ",\"type\":" << nlohmann::json(block.type.text()) << '}';
  }
  out << ']';
}

}  // namespace varnhost
