#pragma once
// The host's metadata blocks as RIFF chunks: an XMP packet is the payload of a "_PMX" chunk; every other kept
// chunk travels whole, header included, as a preserved-chunk block.
#include <cstdint>

#include "VarnRequests.h"
#include "VarnValues.h"
#include "wave/WaveFileReader.h"
#include "wave/WaveFileWriter.h"

namespace varn {

using varnapi::kPreservedChunkBlockType;
using varnapi::kXmpBlockType;
inline constexpr std::uint64_t kMetadataCopyBufferSize = 1048576;

struct MetadataBlock {
  std::int32_t index = 0;
  const char* type = nullptr;
  std::int64_t size = 0;
  double placement = 0.0;  // below 0.5: before the sample data
};

enum class BlockListing { kBlock, kNothing, kEndOfList };

// Block `index` of an opened file: a block, nothing for this index (an empty XMP chunk), or the end of the list.
BlockListing listMetadataBlock(const WaveFileReader& file, std::int32_t index, MetadataBlock& block);

// Fails with kWaveNoSuchBlock, kWaveRangeOutsideBlock, kWaveReadRefused (a range or destination the file cannot
// serve) or kWaveReadFailed (the stream failed).
WaveResult<> readMetadataBlockBytes(WaveFileReader& file, std::int32_t index, std::int64_t offset, std::int64_t length,
                                    void* destination);

// Writes the host's blocks of one pass (before the sample data, or after it with atEnd) as chunks.
bool writeMetadataBlocks(WaveFileWriter& file, varnapi::HostAudioFormat& format, bool atEnd);

}  // namespace varn
