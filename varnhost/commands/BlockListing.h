#pragma once
// How info and blocks show a file's metadata blocks: the kind of each, the id of a preserved chunk (the first
// four bytes of its block, which holds the whole chunk), and the JSON array of them.
#include <ostream>
#include <string>
#include <string_view>

#include "host/OpenedFile.h"
#include "metadata/MetadataDecoding.h"  // chunkId

namespace varnhost {

// "xmp", "chunk" or "other".
std::string_view blockKind(const BlockType& type);
// The blocks as a JSON array (index, kind, id for a preserved chunk, placement, size, type), written block by
// block: a file may list a million of them, and a document built whole would cost many times what they do.
void writeBlocksJson(std::ostream& out, OpenedFile& file);

}  // namespace varnhost
