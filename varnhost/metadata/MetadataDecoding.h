#pragma once
// What the metadata blocks of an opened file say, decoded on the blocks the plug-in hands over (selector 10):
// one entry a decoded chunk, keyed by its kind (bext, info, cue, smpl, inst, ixml, xmp; a kind met again gets
// "-2", "-3", …), each with the index of its block. A "LIST"/"adtl" chunk's labels and notes join the cue points
// they name; those that name none stay under "adtl". A chunk that cannot be what its id says holds "malformed"
// (why); one not read holds "notDecoded" (why). Nothing here fails the listing.
#include <nlohmann/json.hpp>
#include <string>

#include "host/OpenedFile.h"

namespace varnhost {

// The largest chunk decoded: these chunks are text and tables of a few KiB; anything far larger is not read.
inline constexpr std::int64_t kLargestDecodedChunk = std::int64_t{16} << 20;

nlohmann::ordered_json decodeMetadata(OpenedFile& file);

// A preserved chunk's id (the first four bytes of its block), unprintable bytes shown as '?'; empty for any other
// block or one that cannot be read.
std::string chunkId(OpenedFile& file, const ListedBlock& block);

}  // namespace varnhost
