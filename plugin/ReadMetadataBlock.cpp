#include "plugin/VarnWavInterface.h"
#include "wave/MetadataBlocks.h"

namespace varn {

std::int32_t VarnWavInterface::readMetadataBlock(WaveFileWrapper* handle, std::int32_t blockIndex, std::int64_t offset,
                                                 std::int64_t length, void* destination) {
  if (handle->reader() == nullptr) return kResultFailed;  // a file being written has no blocks to read
  return resultCodeOf(readMetadataBlockBytes(*handle->reader(), blockIndex, offset, length, destination));
}

}  // namespace varn
