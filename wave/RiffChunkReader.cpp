#include "wave/RiffChunkReader.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <exception>
#include <span>

#include "tovcore/ByteStreams.h"
#include "wave/ChunkLayouts.h"
#include "wave/LittleEndian.h"

namespace varn {

namespace {

// Chunk headers are served from one read of this many bytes, so a run of tiny chunks costs one read per window.
constexpr std::uint64_t kHeaderWindow = 4096;
// Zero bytes are skipped in reads of this many bytes; a multiple of the 8-byte header.
constexpr std::uint64_t kZeroRunRead = std::uint64_t{1} << 17;
// Chunks followed from a declared end before they count as the rest of the file.
constexpr int kMostFollowingChunks = 32;

struct ChunkHeader {
  std::uint32_t id = 0;
  std::uint32_t sizeField = 0;
  bool allZero() const { return id == 0 && sizeField == 0; }
};

// A writer that leaves out the pad byte after an odd payload puts the next id at an odd offset; one that
// writes it leaves a zero there. Both read the same.
bool isPadByte(std::uint64_t position, const ChunkHeader& header) {
  return (position & 1) != 0 && (header.id & 0xFF) == 0;
}

// Chunk ids are four printable characters; sample bytes rarely are.
bool isPrintableId(std::uint32_t id) {
  for (int i = 0; i < 4; ++i) {
    const std::uint32_t c = (id >> (8 * i)) & 0xFF;
    if (c < 0x20 || c > 0x7E) return false;
  }
  return true;
}

std::uint64_t firstNonZeroWord(std::span<const std::byte> bytes) {
  constexpr std::size_t kWord = sizeof(std::uint64_t);
  constexpr std::size_t kGroup = 8 * kWord;
  std::size_t at = 0;
  // Eight words at once: a zero run is read at the speed of memory.
  for (; at + kGroup <= bytes.size(); at += kGroup) {
    std::array<std::uint64_t, 8> words{};
    std::memcpy(words.data(), bytes.data() + at, kGroup);
    std::uint64_t any = 0;
    for (std::uint64_t w : words) any |= w;
    if (any != 0) break;
  }
  for (; at + kWord <= bytes.size(); at += kWord) {
    std::uint64_t word = 0;
    std::memcpy(&word, bytes.data() + at, kWord);
    if (word != 0) return at;
  }
  return bytes.size();
}

}  // namespace

// Reads of the file for the walk: headers out of a window, zero runs in large reads. Every read fills exactly
// what it asks for or throws, as the stream does.
class RiffChunkReader::Window {
 public:
  Window(tovcore::IPlatformByteStream& stream, std::uint64_t fileLength) : stream_(stream), fileLength_(fileLength) {}

  std::uint64_t fileLength() const { return fileLength_; }

  ChunkHeader header(std::uint64_t position) {
    if (!holds(position, kChunkHeaderSize)) {
      const std::uint64_t left = fileLength_ > position ? fileLength_ - position : 0;
      fill(position, std::max<std::uint64_t>(kChunkHeaderSize, std::min(kHeaderWindow, left)));
    }
    const std::span<const std::byte> bytes(bytes_.data() + (position - start_), kChunkHeaderSize);
    return {readLE<std::uint32_t>(bytes, chunk_header::kId), readLE<std::uint32_t>(bytes, chunk_header::kSize)};
  }

  // From an all-zero header at position, the first 8-byte slot after it that holds another byte, which is
  // where walking the run one header at a time would go on; the end of the last whole slot if none does.
  std::uint64_t skipZeroRun(std::uint64_t position) {
    const std::uint64_t end = position + (fileLength_ - position) / kChunkHeaderSize * kChunkHeaderSize;
    std::uint64_t at = position;
    while (at < end) {
      fill(at, std::min(kZeroRunRead, end - at));
      const std::uint64_t found = firstNonZeroWord(std::span<const std::byte>(bytes_.data(), length_));
      if (found < length_) return at + found;
      at += length_;
    }
    return end;
  }

 private:
  bool holds(std::uint64_t position, std::uint64_t count) const {
    return position >= start_ && position - start_ <= length_ && length_ - (position - start_) >= count;
  }

  void fill(std::uint64_t position, std::uint64_t count) {
    length_ = 0;
    if (bytes_.size() < count) bytes_.resize(count);
    stream_.CurPos(position);
    stream_.ReadBlock(bytes_.data(), static_cast<std::uint32_t>(count));
    start_ = position;
    length_ = count;
  }

  tovcore::IPlatformByteStream& stream_;
  std::uint64_t fileLength_;
  std::vector<std::byte> bytes_;
  std::uint64_t start_ = 0;
  std::uint64_t length_ = 0;
};

std::vector<SizeOverride> ds64SizeOverrides(const std::vector<std::byte>& payload) {
  std::vector<SizeOverride> overrides;
  if (payload.size() < ds64_chunk::kTable) return overrides;
  const std::span<const std::byte> bytes(payload);
  overrides.push_back({kIdData, readLE<std::uint64_t>(bytes, ds64_chunk::kDataSize)});
  const std::uint32_t entries = readLE<std::uint32_t>(bytes, ds64_chunk::kTableLength);
  // Divided rather than multiplied, so that a hostile entry count cannot overflow the check.
  if (entries > (payload.size() - ds64_chunk::kTable) / ds64_chunk::kEntryLength) return overrides;
  for (std::size_t i = 0; i < entries; ++i) {
    const std::size_t at = ds64_chunk::kTable + ds64_chunk::kEntryLength * i;
    overrides.push_back({readLE<std::uint32_t>(bytes, at + ds64_chunk::kEntryId),
                         readLE<std::uint64_t>(bytes, at + ds64_chunk::kEntrySize)});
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
    overridesById_.clear();
    repairs_ = 0;
  }
}

std::int32_t RiffChunkReader::scan(const tovcore::File& file) {
  tovcore::IPlatformByteStream stream(file, openMode_ ? 2 : 1);

  std::array<std::byte, riff_header::kLength> fileHeader{};
  stream.ReadBlock(fileHeader.data(), static_cast<std::uint32_t>(fileHeader.size()));
  const std::uint32_t riffId = readLE<std::uint32_t>(fileHeader, riff_header::kId);
  if (riffId != kIdRIFF && riffId != kIdRF64) return kNotRiff;

  const std::uint64_t position = stream.CurPos();
  Window window(stream, file.Size(0));
  const ChunkHeader first = window.header(position);
  if (first.id == kIdDs64 && first.sizeField >= kSmallestDs64 && first.sizeField <= kLargestDs64) {
    std::vector<std::byte> payload(first.sizeField);
    stream.CurPos(position + kChunkHeaderSize);
    stream.ReadBlock(payload.data(), first.sizeField);
    overrides_ = ds64SizeOverrides(payload);
  }
  // Looked up once per chunk: sorted, so that a table of thousands costs a search, not a scan. The stable sort
  // keeps the first override of an id in front of its later ones.
  overridesById_ = overrides_;
  std::stable_sort(overridesById_.begin(), overridesById_.end(),
                   [](const SizeOverride& a, const SizeOverride& b) { return a.id < b.id; });
  overridesById_.erase(std::unique(overridesById_.begin(), overridesById_.end(),
                                   [](const SizeOverride& a, const SizeOverride& b) { return a.id == b.id; }),
                       overridesById_.end());
  // The RIFF size field does not bound the walk (chunks behind the end it gives are found as well); it only
  // tells a finished empty "data" chunk from an unfinished one.
  formType_ = readLE<std::uint32_t>(fileHeader, riff_header::kFormType);
  riffEnd_ = kChunkHeaderSize + readLE<std::uint32_t>(fileHeader, riff_header::kSize);

  walk(window, position);
  return kScanned;
}

void RiffChunkReader::walk(Window& window, std::uint64_t position) {
  const std::uint64_t fileLength = window.fileLength();
  std::uint64_t remaining = fileLength > position ? fileLength - position : 0;
  while (remaining > kChunkHeaderSize) {
    ChunkHeader header = window.header(position);
    if (isPadByte(position, header)) {
      ++position;
      --remaining;
      header = window.header(position);
    } else if ((position & 1) != 0) {
      repairs_ |= kPadByteMissing;
    }
    if (header.allZero()) {
      const std::uint64_t next = window.skipZeroRun(position);
      repairs_ |= kZeroRunSkipped;
      remaining -= next - position;
      position = next;
      continue;
    }
    remaining -= kChunkHeaderSize;
    const std::uint64_t size = chunkSize(window, header.id, header.sizeField, position, remaining);
    if (header.id != 0 && size != 0) {
      if (chunks_.size() == kMostListedChunks) {
        repairs_ |= kChunkTableFull;
        return;
      }
      chunks_.push_back({header.id, size, position, position + kChunkHeaderSize});
    }
    remaining -= size;
    position += kChunkHeaderSize + size;
  }
}

std::uint64_t RiffChunkReader::chunkSize(Window& window, std::uint32_t id, std::uint32_t sizeField,
                                         std::uint64_t position, std::uint64_t remaining) {
  std::uint64_t size = sizeField;
  if (const SizeOverride* found = overrideFor(id)) {
    size = found->size;
  } else if (id == kIdData && dataRunsToEndOfFile(window, sizeField, position + kChunkHeaderSize, remaining)) {
    return remaining;
  }
  if (size <= remaining) return size;
  // A chunk running past the end of the file keeps the bytes that are there (a truncated recording).
  repairs_ |= kSizeCutAtEndOfFile;
  return remaining;
}

// A "data" chunk that "ds64" does not size, with a size field that a writer leaves when it never learnt the
// length (0xFFFFFFFF: streamed; 0 outside the RIFF size: died before fixing the header), holds the rest of
// the file, unless chunks take up the bytes after the end the size field declares.
bool RiffChunkReader::dataRunsToEndOfFile(Window& window, std::uint32_t sizeField, std::uint64_t payload,
                                          std::uint64_t remaining) {
  if (sizeField == kSizeUnknown) {
    if (remaining == kSizeUnknown) return false;
    // Short of 4 GiB, the end of the file comes first either way.
    if (remaining > kSizeUnknown && chunksFollow(window, payload + kSizeUnknown)) return false;
    repairs_ |= kDataLengthUnknown;
    return true;
  }
  if (sizeField == 0 && riffEnd_ < payload && !chunksFollow(window, payload)) {
    repairs_ |= kHeaderUnfinished;
    return true;
  }
  return false;
}

// Whether the bytes from position on are chunks, as a declared size means them to be: nothing more than a
// header's worth, the next of several "data" chunks, or well-formed chunks up to the end of the file.
bool RiffChunkReader::chunksFollow(Window& window, std::uint64_t position) const {
  const std::uint64_t fileLength = window.fileLength();
  for (int i = 0; i < kMostFollowingChunks; ++i) {
    if (fileLength <= position || fileLength - position <= kChunkHeaderSize) return true;
    ChunkHeader header = window.header(position);
    if (isPadByte(position, header)) {
      ++position;
      if (fileLength - position <= kChunkHeaderSize) return true;
      header = window.header(position);
    }
    if (header.id == kIdData) return true;
    if (!isPrintableId(header.id)) return false;
    const SizeOverride* found = overrideFor(header.id);
    const std::uint64_t size = found != nullptr ? found->size : header.sizeField;
    if (size > fileLength - position - kChunkHeaderSize) return false;
    position += kChunkHeaderSize + size;
  }
  return true;
}

const SizeOverride* RiffChunkReader::overrideFor(std::uint32_t id) const {
  const auto found = std::lower_bound(overridesById_.begin(), overridesById_.end(), id,
                                      [](const SizeOverride& o, std::uint32_t value) { return o.id < value; });
  return found != overridesById_.end() && found->id == id ? &*found : nullptr;
}

}  // namespace varn
