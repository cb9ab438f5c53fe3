#pragma once
// The host's metadata blocks as RIFF chunks: an XMP packet is the payload of a "_PMX" chunk; every other kept
// chunk travels whole, header included, as a preserved-chunk block.
#include <cstdint>
#include <string>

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

// Where a metadata pass takes its blocks from: the host, which describes each block and serves its bytes. The
// calls go to the host one for one, in the order the pass makes them.
class MetadataBlockSource {
 public:
  struct BlockInfo {
    std::string type;  // the block type's GUID text
    std::int64_t size = 0;
    double placement = 0.0;
  };

  virtual ~MetadataBlockSource() = default;
  virtual std::int32_t blockCount() = 0;
  // False when the source has no description of block index.
  virtual bool blockInfo(std::int32_t index, BlockInfo& info) = 0;
  // count bytes of block index from offset; false when the source cannot give them.
  virtual bool blockBytes(std::int32_t index, void* destination, std::int64_t offset, std::int64_t count) = 0;
};

// Writes the blocks of one pass (before the sample data, or after it with atEnd) as chunks; kWaveWriteFailed
// when a block could not be written as it should (a failed read of the source stops the pass at once).
WaveResult<> writeMetadataBlocks(WaveFileWriter& file, MetadataBlockSource& source, bool atEnd);

}  // namespace varn
