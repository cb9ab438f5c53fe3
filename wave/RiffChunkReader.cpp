#include "wave/RiffChunkReader.h"

#include <algorithm>
#include <array>
#include <exception>
#include <span>

#include "tovcore/ByteStreams.h"
#include "wave/LittleEndian.h"

namespace varn {

namespace {

constexpr std::uint64_t kChunkHeaderSize = 8;
constexpr std::size_t kDs64TableOffset = 28;
constexpr std::size_t kDs64EntrySize = 12;

struct ChunkHeader {
  std::uint32_t id = 0;
  std::uint32_t sizeField = 0;
};

ChunkHeader readChunkHeader(tovcore::IPlatformByteStream& stream, std::uint64_t position) {
  std::array<std::byte, kChunkHeaderSize> bytes{};
  stream.CurPos(position);
  stream.ReadBlock(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
  return {readLE<std::uint32_t>(bytes, 0), readLE<std::uint32_t>(bytes, 4)};
}

std::uint64_t sizeOf(const ChunkHeader& header, const std::vector<SizeOverride>& overrides) {
  const auto found = std::find_if(overrides.begin(), overrides.end(),
                                  [&](const SizeOverride& o) { return o.id == header.id; });
  return found != overrides.end() ? found->size : header.sizeField;
}

// A writer that leaves out the pad byte after an odd payload puts the next id at an odd offset; one that
// writes it leaves a zero there. Both read the same.
bool isPadByte(std::uint64_t position, const ChunkHeader& header) {
  return (position & 1) != 0 && (header.id & 0xFF) == 0;
}

}  // namespace

std::vector<SizeOverride> ds64SizeOverrides(const std::vector<std::byte>& payload) {
  std::vector<SizeOverride> overrides;
  if (payload.size() < kDs64TableOffset) return overrides;
  const std::span<const std::byte> bytes(payload);
  overrides.push_back({kIdData, readLE<std::uint64_t>(bytes, 8)});
  const std::uint32_t entries = readLE<std::uint32_t>(bytes, 24);
  // Divided rather than multiplied, so that a hostile entry count cannot overflow the check.
  if (entries > (payload.size() - kDs64TableOffset) / kDs64EntrySize) return overrides;
  for (std::size_t i = 0; i < entries; ++i) {
    const std::size_t at = kDs64TableOffset + kDs64EntrySize * i;
    overrides.push_back({readLE<std::uint32_t>(bytes, at), readLE<std::uint64_t>(bytes, at + 4)});
  }
  return overrides;
}

RiffChunkReader::RiffChunkReader(const tovcore::File& file, bool openMode) : openMode_(openMode) {
  try {
    status_ = scan(file);
  } catch (const std::exception&) {
    status_ = kStreamFailed;
  }
  if (status_ != kScanned) {
    chunks_.clear();
    overrides_.clear();
  }
}

std::int32_t RiffChunkReader::scan(const tovcore::File& file) {
  tovcore::IPlatformByteStream stream(file, openMode_ ? 2 : 1);

  std::array<std::byte, 12> fileHeader{};
  stream.ReadBlock(fileHeader.data(), static_cast<std::uint32_t>(fileHeader.size()));
  const std::uint32_t riffId = readLE<std::uint32_t>(fileHeader, 0);
  if (riffId != kIdRIFF && riffId != kIdRF64) return kNotRiff;

  std::uint64_t position = stream.CurPos();
  const ChunkHeader first = readChunkHeader(stream, position);
  if (first.id == kIdDs64 && first.sizeField >= kSmallestDs64 && first.sizeField <= kLargestDs64) {
    std::vector<std::byte> payload(first.sizeField);
    stream.ReadBlock(payload.data(), first.sizeField);
    overrides_ = ds64SizeOverrides(payload);
  }
  // The RIFF size field is not consulted: chunks behind the end it gives are found as well.
  formType_ = readLE<std::uint32_t>(fileHeader, 8);

  const std::uint64_t fileLength = file.Size(0);
  std::uint64_t remaining = fileLength > position ? fileLength - position : 0;
  std::uint64_t headersRead = 0;
  while (remaining > kChunkHeaderSize) {
    if (++headersRead > kMostChunkHeaders) return kStreamFailed;
    ChunkHeader header = readChunkHeader(stream, position);
    if (isPadByte(position, header)) {
      ++position;
      --remaining;
      header = readChunkHeader(stream, position);
    }
    remaining -= kChunkHeaderSize;
    // A chunk running past the end of the file keeps the bytes that are there (a truncated recording).
    const std::uint64_t size = std::min(sizeOf(header, overrides_), remaining);
    if (header.id != 0 && size != 0) chunks_.push_back({header.id, size, position, position + kChunkHeaderSize});
    remaining -= size;
    position += kChunkHeaderSize + size;
  }
  return kScanned;
}

}  // namespace varn
