#pragma once
// The host's HostAudioFormat as the source of a metadata pass, and the pass over it.
#include <cstdint>

#include "VarnRequests.h"
#include "wave/MetadataBlocks.h"

namespace varn {

class HostMetadataBlocks : public MetadataBlockSource {
 public:
  explicit HostMetadataBlocks(varnapi::HostAudioFormat& format) : format_(format) {}
  std::int32_t blockCount() override;
  bool blockInfo(std::int32_t index, BlockInfo& info) override;
  bool blockBytes(std::int32_t index, void* destination, std::int64_t offset, std::int64_t count) override;

 private:
  varnapi::HostAudioFormat& format_;
};

// Writes the host's blocks of one pass as chunks; fails as writeMetadataBlocks does.
WaveResult<> writeHostMetadataBlocks(WaveFileWriter& file, varnapi::HostAudioFormat& format, bool atEnd);

}  // namespace varn
