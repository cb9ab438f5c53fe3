#pragma once
// The "fmt " chunk, plain or extensible, read into a WaveFormat.
#include <cstddef>
#include <cstdint>
#include <span>

#include "tovcore/ByteStreams.h"
#include "tovcore/File.h"
#include "wave/ChunkInfo.h"
#include "wave/WaveFormat.h"

namespace varn {

// A "fmt " chunk beyond this is refused unread (status kFormatChunkTooLarge).
inline constexpr std::uint64_t kLargestFormatChunk = 65536;

// Decodes the first "fmt " entry of the table. Status kFormatNoChunk without one, kFormatChunkTooLarge,
// kFormatStreamFailed when reading it fails; otherwise kFormatDecoded with the format kind (-1 unknown).
WaveFormat decodeFormatChunk(const tovcore::File& file, const ChunkTable& chunks, bool openMode);
// The same through a stream already open on the file.
WaveFormat decodeFormatChunk(tovcore::IPlatformByteStream& stream, const ChunkTable& chunks);

// The payload itself: fields the payload is too short for stay 0. Never fails; the status is kFormatDecoded.
WaveFormat decodeFormatPayload(std::span<const std::byte> payload);

}  // namespace varn
