/*
 * Presents the host's audio format as a source of metadata blocks, from which writeMetadataBlocks
 * takes what it writes to the file.
 */
#include "plugin/HostMetadataBlocks.h"

#include <array>

namespace varn {

std::int32_t HostMetadataBlocks::blockCount() { return format_.getMetadataBlockCount(); }

bool HostMetadataBlocks::blockInfo(std::int32_t index, BlockInfo& info) {
  std::array<char, varnapi::HostAudioFormat::kMetadataTypeTextSize> typeText{};
  // The host fills size and placement directly, while the type is copied only after success, so on
  // false info.type keeps its old value.
  if (!format_.getMetadataBlockInfo(index, typeText.data(), &info.size, &info.placement)) return false;
  typeText.back() = '\0';  // the host's text need not be terminated within its buffer
  info.type = typeText.data();
  return true;
}

bool HostMetadataBlocks::blockBytes(std::int32_t index, void* destination, std::int64_t offset, std::int64_t count) {
  return format_.getMetadataBlockBytes(index, destination, offset, count);
}

WaveResult<> writeHostMetadataBlocks(WaveFileWriter& file, varnapi::HostAudioFormat& format, bool atEnd) {
  HostMetadataBlocks source(format);
  return writeMetadataBlocks(file, source, atEnd);
}

}  // namespace varn
