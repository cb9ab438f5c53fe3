/*
 * Tells RIFF from RF64 by the first id of a file, then steps from chunk header to chunk header and
 * counts the "data" chunks that hold bytes. The bytes come through a small window over the file,
 * and a read that fails throws out of the walk, with the count so far kept. Sizes from a leading
 * "ds64" chunk are gathered before the walk, because both the end of the RIFF chunk and the size
 * of each chunk depend on them. Where a "data" size looks unknown or never filled in, a look ahead
 * decides whether the chunk runs to the end of the file.
 */
#include "ContainerProbe.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstddef>
#include <map>
#include <span>
#include <vector>

#include "ReadOnlyFile.h"
#include "wave/ChunkLayouts.h"
#include "wave/LittleEndian.h"

namespace varnhost {

namespace {

using varn::kChunkHeaderSize;
using varn::kSizeUnknown;
using varn::readLE;

constexpr std::uint32_t kIdData = varn::fourCC("data");
constexpr std::uint32_t kIdDs64 = varn::fourCC("ds64");
// The plug-in's bounds: the "ds64" sizes it honours, the chunks it follows from a declared end before they
// count as the rest of the file, the zeros at the end that are padding.
constexpr std::uint32_t kSmallestDs64 = varn::ds64_chunk::kPayloadWithoutTable;
constexpr std::uint32_t kLargestDs64 = 65536;
constexpr int kMostFollowingChunks = 32;
constexpr std::uint64_t kLongestEndPadding = 64 * 1024;
constexpr std::size_t kWindow = 64 * 1024;

struct Header {
  std::uint32_t id = 0;
  std::uint32_t size = 0;
  bool allZero() const { return id == 0 && size == 0; }
};

// A header with the offset it was really found at, which can be one byte past the offset asked
// for.
struct Placed {
  Header header;
  std::uint64_t at = 0;
};

// Four bytes from space to tilde. This is the loose test, for telling a chunk id from sample
// bytes.
bool isPrintableId(std::uint32_t id) {
  for (int i = 0; i < 4; ++i) {
    const std::uint32_t c = (id >> (8 * i)) & 0xFF;
    if (c < 0x20 || c > 0x7E) return false;
  }
  return true;
}

// Stricter than isPrintableId: letters, digits, spaces and underscores. "fmt " passes, while
// "a+b!" is merely printable.
bool isWordId(std::uint32_t id) {
  for (int i = 0; i < 4; ++i) {
    const auto c = static_cast<unsigned char>((id >> (8 * i)) & 0xFF);
    if (std::isalnum(c) == 0 && c != ' ' && c != '_') return false;
  }
  return true;
}

// The file's bytes through one window of reads at offsets; a read that fails ends the walk (ReadFailed).
class FileBytes {
 public:
  struct ReadFailed {};

  FileBytes(const ReadOnlyFile& file, std::uint64_t length) : file_(file), length_(length) {}
  std::uint64_t length() const { return length_; }

  // Goes past the window, for pieces read once and whole.
  void read(std::uint64_t offset, std::span<std::byte> into) const {
    if (!file_.readAt(offset, into)) throw ReadFailed{};
  }

  std::byte at(std::uint64_t offset) {
    if (offset >= length_) throw ReadFailed{};
    // Subtracting start_ instead of adding held_ to it avoids overflow. A miss loads a window that
    // begins at the offset asked for, which suits a walk that mostly moves forward.
    if (offset < start_ || offset - start_ >= held_) {
      held_ = static_cast<std::size_t>(std::min<std::uint64_t>(kWindow, length_ - offset));
      window_.resize(held_);
      read(offset, window_);
      start_ = offset;
    }
    return window_[offset - start_];
  }

  Header header(std::uint64_t offset) {
    std::array<std::byte, kChunkHeaderSize> bytes{};
    // Fetched byte by byte, so a header may lie across the edge of a window.
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = at(offset + i);
    return {readLE<std::uint32_t>(bytes, varn::chunk_header::kId),
            readLE<std::uint32_t>(bytes, varn::chunk_header::kSize)};
  }

 private:
  const ReadOnlyFile& file_;
  std::uint64_t length_;
  std::vector<std::byte> window_;
  std::uint64_t start_ = 0;
  std::size_t held_ = 0;
};

// The plug-in's walk over the top-level chunks, counting the "data" chunks it lists.
class DataChunkCount {
 public:
  explicit DataChunkCount(FileBytes& bytes) : bytes_(bytes) {}

  // Walks the file; a read that fails ends the walk with ReadFailed, and found() keeps what was counted.
  void walk(std::uint32_t riffSizeField) {
    const std::uint64_t length = bytes_.length();
    if (length <= varn::riff_header::kLength) return;
    std::uint64_t riffSize = riffSizeField;
    // Comes before riffEnd_ is computed, since it may replace an unknown RIFF size.
    readDs64(riffSize);
    // The RIFF size leaves out its own 8-byte header, hence the addition; a size near the top of
    // the range is held at the maximum instead of wrapping round.
    riffEnd_ = riffSize > UINT64_MAX - kChunkHeaderSize ? UINT64_MAX : riffSize + kChunkHeaderSize;
    std::uint64_t position = varn::riff_header::kLength;
    std::uint64_t remaining = length - position;
    // position + remaining equals the file's length throughout. More than 8 bytes must be left,
    // because afterPad may read a header one byte further on.
    while (remaining > kChunkHeaderSize) {
      const Placed next = afterPad(position);
      remaining -= next.at - position;
      position = next.at;
      if (next.header.allZero()) {
        // The header at position is all zero, so this moves on by at least 8 bytes and the loop
        // cannot stall.
        const std::uint64_t after = skipZeros(position);
        remaining -= after - position;
        position = after;
        continue;
      }
      remaining -= kChunkHeaderSize;
      // Never more than remaining, so the subtraction below cannot wrap.
      const std::uint64_t size = sizeOf(next.header, position + kChunkHeaderSize, remaining);
      // An empty "data" chunk is not counted. One with a size field of 0 that is found to run to
      // the end has a size by now and is.
      if (next.header.id == kIdData && size != 0) ++found_;
      remaining -= size;
      position += kChunkHeaderSize + size;
    }
  }

  std::uint64_t found() const { return found_; }

 private:
  // A first "ds64" of an honoured size: the size overrides (the first of each id) and RF64's RIFF size.
  void readDs64(std::uint64_t& riffSize) {
    const Header first = bytes_.header(varn::riff_header::kLength);
    // The upper bound also limits the allocation below to 64 KiB.
    if (first.id != kIdDs64 || first.size < kSmallestDs64 || first.size > kLargestDs64) return;
    std::vector<std::byte> payload(first.size);
    bytes_.read(varn::riff_header::kLength + kChunkHeaderSize, payload);
    const std::span<const std::byte> ds64(payload);
    // emplace keeps the first value for an id, so this size wins over a table entry that also
    // names "data".
    overrides_.emplace(kIdData, readLE<std::uint64_t>(ds64, varn::ds64_chunk::kDataSize));
    const std::uint32_t entries = readLE<std::uint32_t>(ds64, varn::ds64_chunk::kTableLength);
    // Dividing the space instead of multiplying the count keeps a huge count from overflowing. A
    // table that does not fit is ignored whole.
    if (entries <= (payload.size() - varn::ds64_chunk::kTable) / varn::ds64_chunk::kEntryLength) {
      for (std::size_t i = 0; i < entries; ++i) {
        const std::size_t at = varn::ds64_chunk::kTable + varn::ds64_chunk::kEntryLength * i;
        overrides_.emplace(readLE<std::uint32_t>(ds64, at + varn::ds64_chunk::kEntryId),
                           readLE<std::uint64_t>(ds64, at + varn::ds64_chunk::kEntrySize));
      }
    }
    // A RIFF size that is really given in 32 bits stands, whatever "ds64" says.
    if (riffSize == kSizeUnknown) riffSize = readLE<std::uint64_t>(ds64, varn::ds64_chunk::kRiffSize);
  }

  // Returns a pointer so that an override of 0 differs from none at all.
  const std::uint64_t* overrideFor(std::uint32_t id) const {
    const auto found = overrides_.find(id);
    return found == overrides_.end() ? nullptr : &found->second;
  }

  // More than a header's worth of bytes lie at position.
  Placed afterPad(std::uint64_t position) {
    const Header here = bytes_.header(position);
    // Chunks start at even offsets, so a pad byte can only lie at an odd one: a 7-byte payload at
    // 20 ends at 27, and the next header is due at 28.
    if ((position & 1) == 0) return {here, position};
    // The low byte of the id is the first in the file; a zero there is taken as the pad.
    if ((here.id & 0xFF) == 0) return {bytes_.header(position + 1), position + 1};
    // A pad byte that is not zero is accepted only when skipping it turns an unprintable id into a
    // printable one. Otherwise the header is taken where it stands, as from a writer that does not
    // pad.
    if (!isPrintableId(here.id)) {
      const Header after = bytes_.header(position + 1);
      if (isPrintableId(after.id)) return {after, position + 1};
    }
    return {here, position};
  }

  std::uint64_t skipZeros(std::uint64_t position) {
    // Whole 8-byte slots only: with 27 bytes left, the end is position + 24.
    const std::uint64_t end = position + (bytes_.length() - position) / kChunkHeaderSize * kChunkHeaderSize;
    for (std::uint64_t slot = position; slot < end; slot += kChunkHeaderSize) {
      for (std::uint64_t i = 0; i < kChunkHeaderSize; ++i) {
        if (bytes_.at(slot + i) != std::byte{0}) return slot;
      }
    }
    return end;
  }

  std::uint64_t sizeOf(const Header& header, std::uint64_t payload, std::uint64_t remaining) {
    // Tested before the override, which may itself be the 0 of a size never filled in.
    if (header.id == kIdData && runsToEnd(header.size, payload, remaining)) return remaining;
    const std::uint64_t* found = overrideFor(header.id);
    return std::min(found != nullptr ? *found : header.size, remaining);
  }

  bool runsToEnd(std::uint32_t sizeField, std::uint64_t payload, std::uint64_t remaining) {
    const std::uint64_t* found = overrideFor(kIdData);
    if (found == nullptr && sizeField == kSizeUnknown) {
      // Exactly that many bytes are left, so the field is the true size and not a marker. With
      // fewer left it cannot be true; with more, it is believed only if chunks follow at the end
      // it declares.
      if (remaining == kSizeUnknown) return false;
      return remaining < kSizeUnknown || !chunksFollow(payload + kSizeUnknown);
    }
    const bool neverWritten = found == nullptr ? sizeField == 0 : *found == 0 && sizeField == kSizeUnknown;
    // Zero is believed unless the RIFF size was not filled in either and what follows does not
    // read as chunks. A RIFF size of 0 puts riffEnd_ at 8, before the payload.
    return neverWritten && riffEnd_ <= payload && !chunksFollow(payload);
  }

  bool chunksFollow(std::uint64_t position) {
    const std::uint64_t length = bytes_.length();
    for (int i = 0; i < kMostFollowingChunks; ++i) {
      // Too little left for another chunk counts as a proper end. The first test also keeps the
      // subtraction from wrapping.
      if (length <= position || length - position <= kChunkHeaderSize) return true;
      const Placed next = afterPad(position);
      if (length - next.at <= kChunkHeaderSize) return true;
      if (next.header.allZero()) {
        const std::uint64_t after = skipZeros(next.at);
        // Zeros up to the end are padding only after an earlier step found something and if they
        // are short; right at the start they look like silent samples.
        if (length - after < kChunkHeaderSize) return i != 0 && after - next.at <= kLongestEndPadding;
        position = after;
        continue;
      }
      if (next.header.id == kIdData) return true;
      if (!isPrintableId(next.header.id)) return false;
      const std::uint64_t* found = overrideFor(next.header.id);
      const std::uint64_t size = found != nullptr ? *found : next.header.size;
      // A size past the end of the file may be a chunk cut short, so the id has to pass the
      // stricter test.
      if (size > length - next.at - kChunkHeaderSize) return isWordId(next.header.id);
      position = next.at + kChunkHeaderSize + size;
    }
    return true;
  }

  FileBytes& bytes_;
  std::map<std::uint32_t, std::uint64_t> overrides_;
  // Offset at which the RIFF chunk ends by its own size.
  std::uint64_t riffEnd_ = 0;
  std::uint64_t found_ = 0;
};

}  // namespace

ContainerFacts probeContainer(const std::string& path) {
  ContainerFacts facts;
  const ReadOnlyFile file(path);
  // Without a length the facts stay at their defaults: no container and a count of 0.
  if (const std::optional<std::uint64_t> length = file.length()) {
    FileBytes bytes(file, *length);
    DataChunkCount dataChunks(bytes);
    try {
      std::array<std::byte, varn::riff_header::kLength> header{};
      bytes.read(0, header);
      const auto id = readLE<std::uint32_t>(header, varn::riff_header::kId);
      facts.container = id == varn::kIdRF64 ? "rf64" : id == varn::kIdRIFF ? "riff" : "";
      if (!facts.container.empty()) dataChunks.walk(readLE<std::uint32_t>(header, varn::riff_header::kSize));
    } catch (const FileBytes::ReadFailed&) {
      // A file cut short since the plug-in opened it: what was counted stands.
    }
    // Outside the try block, so a walk that was cut short still reports its count.
    facts.dataChunks = dataChunks.found();
  }
  return facts;
}

}  // namespace varnhost
