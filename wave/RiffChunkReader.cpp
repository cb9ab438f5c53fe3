#include "wave/RiffChunkReader.h"

#include <algorithm>
#include <array>
#include <cctype>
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
// Zeros to the end of the file after chunks are padding up to a block of the file system; a longer run is
// the silence of samples that only looked like chunks.
constexpr std::uint64_t kLongestEndPadding = 64 * 1024;

struct ChunkHeader {
  std::uint32_t id = 0;
  std::uint32_t sizeField = 0;
  bool allZero() const { return id == 0 && sizeField == 0; }
};

// Chunk ids are four printable characters; sample bytes rarely are.
bool isPrintableId(std::uint32_t id) {
  for (int i = 0; i < 4; ++i) {
    const std::uint32_t c = (id >> (8 * i)) & 0xFF;
    if (c < 0x20 || c > 0x7E) return false;
  }
  return true;
}

// The ids writers give their chunks ("LIST", "bext", "_PMX", "cue "): letters, digits, blanks and underscores.
// A stricter test than printable, for a chunk cut by the end of the file, which nothing after it confirms.
bool isWordId(std::uint32_t id) {
  for (int i = 0; i < 4; ++i) {
    const auto c = static_cast<unsigned char>((id >> (8 * i)) & 0xFF);
    if (std::isalnum(c) == 0 && c != ' ' && c != '_') return false;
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
  // where walking the run one header at a time would go on; the end of the last whole slot if none does. The
  // bytes already held are looked at first and each read is at most twice the one before, so a run costs what
  // its bytes cost: a short run, one header's read.
  std::uint64_t skipZeroRun(std::uint64_t position) {
    const std::uint64_t end = position + (fileLength_ - position) / kChunkHeaderSize * kChunkHeaderSize;
    std::uint64_t at = position;
    std::uint64_t nextRead = kHeaderWindow;
    while (at < end) {
      if (!holds(at, kChunkHeaderSize)) {
        fill(at, std::min(nextRead, end - at));
        nextRead = std::min(2 * nextRead, kZeroRunRead);
      }
      const std::uint64_t offset = at - start_;
      const std::uint64_t slots = std::min(length_ - offset, end - at) / kChunkHeaderSize * kChunkHeaderSize;
      const std::uint64_t found =
          firstNonZeroWord(std::span<const std::byte>(bytes_.data() + offset, static_cast<std::size_t>(slots)));
      if (found < slots) return at + found;
      at += slots;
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

namespace {

// The header after a chunk that ended at position. At an odd position the byte there may be the pad byte of
// the odd payload before: a zero is one, and the header follows it; a byte that is not zero is passed over
// only when the id after it is one and the id at it is not (as libsndfile and FFmpeg read such files);
// otherwise the writer left the pad byte out and the id starts right there.
struct NextHeader {
  ChunkHeader header;
  std::uint64_t position = 0;
  std::uint32_t repair = 0;
};

// The caller has made sure of more than a header's worth of bytes at position.
template <typename Window>
NextHeader nextHeader(Window& window, std::uint64_t position) {
  const ChunkHeader here = window.header(position);
  if ((position & 1) == 0) return {here, position, 0};
  if ((here.id & 0xFF) == 0) return {window.header(position + 1), position + 1, 0};
  if (!isPrintableId(here.id)) {
    const ChunkHeader after = window.header(position + 1);
    if (isPrintableId(after.id)) return {after, position + 1, kPadByteNotZero};
  }
  return {here, position, kPadByteMissing};
}

}  // namespace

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
    tovcore::IPlatformByteStream stream(file, openMode ? 2 : 1);
    scanCatching(stream, file.Size(0));
  } catch (const std::exception&) {
    status_ = kStreamFailed;
  }
}

RiffChunkReader::RiffChunkReader(tovcore::IPlatformByteStream& stream, std::uint64_t fileLength, bool openMode)
    : openMode_(openMode) {
  scanCatching(stream, fileLength);
}

void RiffChunkReader::scanCatching(tovcore::IPlatformByteStream& stream, std::uint64_t fileLength) {
  try {
    status_ = scan(stream, fileLength);
  } catch (const std::exception&) {
    status_ = kStreamFailed;
  }
  if (status_ != kScanned) {
    chunks_.clear();
    overrides_.clear();
    overridesById_.clear();
    repairs_ = 0;
    unlistedBlocks_ = 0;
  }
}

std::int32_t RiffChunkReader::scan(tovcore::IPlatformByteStream& stream, std::uint64_t fileLength) {
  std::array<std::byte, riff_header::kLength> fileHeader{};
  stream.CurPos(0);
  stream.ReadBlock(fileHeader.data(), static_cast<std::uint32_t>(fileHeader.size()));
  const std::uint32_t riffId = readLE<std::uint32_t>(fileHeader, riff_header::kId);
  if (riffId != kIdRIFF && riffId != kIdRF64) return kNotRiff;

  const std::uint64_t position = stream.CurPos();
  Window window(stream, fileLength);
  const ChunkHeader first = window.header(position);
  // The RIFF size field does not bound the walk (chunks behind the end it gives are found as well); it only
  // tells a finished empty "data" chunk from an unfinished one. RF64 keeps it in "ds64".
  std::uint64_t riffSize = readLE<std::uint32_t>(fileHeader, riff_header::kSize);
  if (first.id == kIdDs64 && first.sizeField >= kSmallestDs64 && first.sizeField <= kLargestDs64) {
    std::vector<std::byte> payload(first.sizeField);
    stream.CurPos(position + kChunkHeaderSize);
    stream.ReadBlock(payload.data(), first.sizeField);
    overrides_ = ds64SizeOverrides(payload);
    if (riffSize == kSizeUnknown)
      riffSize = readLE<std::uint64_t>(std::span<const std::byte>(payload), ds64_chunk::kRiffSize);
  }
  // Looked up once per chunk: sorted, so that a table of thousands costs a search, not a scan. The stable sort
  // keeps the first override of an id in front of its later ones.
  overridesById_ = overrides_;
  std::stable_sort(overridesById_.begin(), overridesById_.end(),
                   [](const SizeOverride& a, const SizeOverride& b) { return a.id < b.id; });
  overridesById_.erase(std::unique(overridesById_.begin(), overridesById_.end(),
                                   [](const SizeOverride& a, const SizeOverride& b) { return a.id == b.id; }),
                       overridesById_.end());
  formType_ = readLE<std::uint32_t>(fileHeader, riff_header::kFormType);
  riffEnd_ = riffSize > UINT64_MAX - kChunkHeaderSize ? UINT64_MAX : riffSize + kChunkHeaderSize;

  walk(window, position);
  return kScanned;
}

void RiffChunkReader::walk(Window& window, std::uint64_t position) {
  const std::uint64_t fileLength = window.fileLength();
  std::uint64_t remaining = fileLength > position ? fileLength - position : 0;
  while (remaining > kChunkHeaderSize) {
    const NextHeader next = nextHeader(window, position);
    remaining -= next.position - position;
    position = next.position;
    repairs_ |= next.repair;
    const ChunkHeader header = next.header;
    if (header.allZero()) {
      const std::uint64_t after = window.skipZeroRun(position);
      repairs_ |= kZeroRunSkipped;
      remaining -= after - position;
      position = after;
      continue;
    }
    remaining -= kChunkHeaderSize;
    const std::uint64_t size = chunkSize(window, header.id, header.sizeField, position, remaining);
    if (header.id != 0 && size != 0) list({header.id, size, position, position + kChunkHeaderSize});
    remaining -= size;
    position += kChunkHeaderSize + size;
  }
}

void RiffChunkReader::list(const ChunkInfo& chunk) {
  const bool firstFormat = chunk.id == kIdFmt && !formatListed_;
  if (chunks_.size() < kMostListedChunks || chunk.id == kIdData || firstFormat) {
    chunks_.push_back(chunk);
    formatListed_ = formatListed_ || chunk.id == kIdFmt;
    return;
  }
  repairs_ |= kChunkTableFull;
  if (isMetadataChunkId(chunk.id)) ++unlistedBlocks_;
}

std::uint64_t RiffChunkReader::chunkSize(Window& window, std::uint32_t id, std::uint32_t sizeField,
                                         std::uint64_t position, std::uint64_t remaining) {
  if (id == kIdData && dataRunsToEndOfFile(window, sizeField, position + kChunkHeaderSize, remaining)) {
    return remaining;
  }
  const SizeOverride* found = overrideFor(id);
  const std::uint64_t size = found != nullptr ? found->size : sizeField;
  if (size <= remaining) return size;
  // A chunk running past the end of the file keeps the bytes that are there (a truncated recording).
  repairs_ |= kSizeCutAtEndOfFile;
  return remaining;
}

// A "data" chunk with the sizes a writer leaves when it never learnt the length holds the rest of the file,
// unless chunks take up the bytes after the end its size declares: 0xFFFFFFFF that "ds64" does not size
// (streamed); 0, or RF64's 0xFFFFFFFF with a "ds64" data size of 0, where the RIFF size does not pass the
// payload (a writer that died before fixing its header, or wrote to a pipe and could not go back).
bool RiffChunkReader::dataRunsToEndOfFile(Window& window, std::uint32_t sizeField, std::uint64_t payload,
                                          std::uint64_t remaining) {
  const SizeOverride* found = overrideFor(kIdData);
  if (found == nullptr && sizeField == kSizeUnknown) {
    if (remaining == kSizeUnknown) return false;
    // Short of 4 GiB, the end of the file comes first either way.
    if (remaining > kSizeUnknown && chunksFollow(window, payload + kSizeUnknown)) return false;
    repairs_ |= kDataLengthUnknown;
    return true;
  }
  const bool sizeNeverWritten = found == nullptr ? sizeField == 0 : found->size == 0 && sizeField == kSizeUnknown;
  if (sizeNeverWritten && riffEnd_ <= payload && !chunksFollow(window, payload)) {
    repairs_ |= kHeaderUnfinished;
    return true;
  }
  return false;
}

// Whether the bytes from position on are chunks as the walk reads them, as a declared size means them to be:
// nothing more than a header's worth, the next of several "data" chunks, or chunks up to the end of the file,
// with the zero runs the walk skips between them, a block's padding after them, and a last chunk the end of
// the file cuts. Zeros from position itself to the end are the samples of a silence, not padding.
bool RiffChunkReader::chunksFollow(Window& window, std::uint64_t position) const {
  const std::uint64_t fileLength = window.fileLength();
  for (int i = 0; i < kMostFollowingChunks; ++i) {
    if (fileLength <= position || fileLength - position <= kChunkHeaderSize) return true;
    const NextHeader next = nextHeader(window, position);
    const ChunkHeader header = next.header;
    const std::uint64_t at = next.position;
    if (fileLength - at <= kChunkHeaderSize) return true;
    if (header.allZero()) {
      const std::uint64_t after = window.skipZeroRun(at);
      if (fileLength - after < kChunkHeaderSize) return i != 0 && after - at <= kLongestEndPadding;
      position = after;
      continue;
    }
    if (header.id == kIdData) return true;
    if (!isPrintableId(header.id)) return false;
    const SizeOverride* found = overrideFor(header.id);
    const std::uint64_t size = found != nullptr ? found->size : header.sizeField;
    if (size > fileLength - at - kChunkHeaderSize) return isWordId(header.id);
    position = at + kChunkHeaderSize + size;
  }
  return true;
}

const SizeOverride* RiffChunkReader::overrideFor(std::uint32_t id) const {
  const auto found = std::lower_bound(overridesById_.begin(), overridesById_.end(), id,
                                      [](const SizeOverride& o, std::uint32_t value) { return o.id < value; });
  return found != overridesById_.end() && found->id == id ? &*found : nullptr;
}

}  // namespace varn
