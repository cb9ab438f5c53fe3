#pragma once
// The "fmt " chunk, plain or extensible, read into a WaveFormat.
#include <cstddef>
#include <cstdint>
#include <span>

#include "tovcore/ByteStreams.h"
#include "tovcore/File.h"
#include "wave/ChunkInfo.h"
#include "wave/WaveFormat.h"
#include "wave/WaveResult.h"

namespace varn {

// A "fmt " chunk beyond this is refused unread (kWaveFormatChunkTooLarge).
inline constexpr std::uint64_t kLargestFormatChunk = 65536;

// Decodes the first "fmt " entry of the table, with its format kind (-1 unknown). Fails with kWaveNoFormatInfo
// without one, kWaveFormatChunkTooLarge, or kWaveInvalidFormat when reading it fails (the chunk the table lists
// is not there to read).
WaveResult<WaveFormat> decodeFormatChunk(const tovcore::File& file, const ChunkTable& chunks, bool openMode);
// The same through a stream already open on the file.
WaveResult<WaveFormat> decodeFormatChunk(tovcore::IPlatformByteStream& stream, const ChunkTable& chunks);

// The payload itself: fields the payload is too short for stay 0. Never fails.
WaveFormat decodeFormatPayload(std::span<const std::byte> payload);

}  // namespace varn
