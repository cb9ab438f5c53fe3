#pragma once
// The byte layouts of a RIFF file, each stated once for the reader and the writer alike. Offsets count from the
// start of what they belong to: the file header, a chunk header, or a chunk's payload.
#include <cstddef>
#include <cstdint>

namespace varn {

// Every size field of RIFF is 32 bits wide.
inline constexpr std::uint64_t k4GiB = std::uint64_t{1} << 32;
// The largest 32-bit size, which is also what a size field holds when the size is not known there: a writer
// that streams or has not finished yet, or an RF64 chunk whose size lives in "ds64".
inline constexpr std::uint32_t kSizeUnknown = 0xFFFFFFFF;

// The first bytes of the file: "RIFF" or "RF64", the file length less 8, the form type "WAVE".
namespace riff_header {
inline constexpr std::size_t kId = 0;
inline constexpr std::size_t kSize = 4;
inline constexpr std::size_t kFormType = 8;
inline constexpr std::size_t kLength = 12;
}  // namespace riff_header

// Every chunk starts with its id and its payload size; a pad byte after an odd payload is not counted.
namespace chunk_header {
inline constexpr std::size_t kId = 0;
inline constexpr std::size_t kSize = 4;
}  // namespace chunk_header
inline constexpr std::uint32_t kChunkHeaderSize = 8;

// The "fmt " payload. The common fields come first in every layout; the plain layout as written adds the
// extra-size field, the extensible one the fields after it.
namespace format_chunk {
inline constexpr std::size_t kTag = 0;
inline constexpr std::size_t kChannels = 2;
inline constexpr std::size_t kSampleRate = 4;
inline constexpr std::size_t kByteRate = 8;
inline constexpr std::size_t kBlockAlign = 12;
inline constexpr std::size_t kBitsPerSample = 14;
inline constexpr std::size_t kCommonSize = 16;  // older writers stop here
inline constexpr std::size_t kExtraSize = 16;   // the count of bytes after this field
inline constexpr std::size_t kPlainSize = 18;
inline constexpr std::size_t kValidBits = 18;
inline constexpr std::size_t kChannelMask = 20;
inline constexpr std::size_t kSubFormat = 24;  // a GUID
inline constexpr std::size_t kExtensibleSize = 40;
// What the extra-size field of an extensible layout counts before any extra format bytes.
inline constexpr std::size_t kExtensibleFields = kExtensibleSize - kPlainSize;
}  // namespace format_chunk

// A GUID as it is stored: three little-endian fields, then eight bytes as they stand.
namespace guid_layout {
inline constexpr std::size_t kData1 = 0;
inline constexpr std::size_t kData2 = 4;
inline constexpr std::size_t kData3 = 6;
inline constexpr std::size_t kData4 = 8;
inline constexpr std::size_t kLength = 16;
}  // namespace guid_layout

// The "ds64" payload: 64-bit RIFF size, data size and sample count, then a table of sizes of other chunks.
namespace ds64_chunk {
inline constexpr std::size_t kRiffSize = 0;
inline constexpr std::size_t kDataSize = 8;
inline constexpr std::size_t kSampleCount = 16;
inline constexpr std::size_t kTableLength = 24;
inline constexpr std::size_t kTable = 28;
inline constexpr std::uint32_t kPayloadWithoutTable = 28;
// A table entry: the chunk id, then its 64-bit size.
inline constexpr std::size_t kEntryId = 0;
inline constexpr std::size_t kEntrySize = 4;
inline constexpr std::size_t kEntryLength = 12;
}  // namespace ds64_chunk

}  // namespace varn
