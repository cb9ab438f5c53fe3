#pragma once
// One pass over the top-level chunks of a RIFF or RF64 file. The walk goes to the physical end of the file
// (legacy large files hold several "data" chunks past a RIFF size of 0xFFFFFFFF) and never descends into a chunk.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "tovcore/ByteStreams.h"
#include "tovcore/File.h"
#include "wave/ChunkInfo.h"
#include "wave/ChunkLayouts.h"

namespace varn {

// A 64-bit size from "ds64" that replaces the 32-bit size field of every chunk with that id.
struct SizeOverride {
  std::uint32_t id = 0;
  std::uint64_t size = 0;
};

// What the walk mended or passed over on its way, one bit each, so that a test or a diagnostic can say which
// rule applied to a file.
enum ScanRepair : std::uint32_t {
  kPadByteMissing = 1u << 0,      // an odd payload without its pad byte: the next id was read at the odd offset
  kSizeCutAtEndOfFile = 1u << 1,  // a chunk claimed more bytes than the file holds and keeps those there
  kDataLengthUnknown = 1u << 2,   // "data" sized 0xFFFFFFFF, not by "ds64": a streamed or unfinished recording,
                                  // whose samples run to the end of the file, beyond 4 GiB too
  kHeaderUnfinished = 1u << 3,    // "data" sized 0 (RF64: 0xFFFFFFFF and 0 in "ds64") where the RIFF size does
                                  // not pass its payload: a writer that never fixed its header (died, or wrote
                                  // to a pipe); the samples run to the end of the file
  kZeroRunSkipped = 1u << 4,      // zero bytes where a chunk header belongs (preallocated space), skipped as a whole
  kChunkTableFull = 1u << 5,      // past kMostListedChunks only "data" and a first "fmt " were listed
  kPadByteNotZero = 1u << 6,      // a pad byte that is not zero, passed over: the next id starts after it
};
inline constexpr std::uint32_t kLastScanRepair = kPadByteNotZero;

class RiffChunkReader {
 public:
  enum Status : std::int32_t {
    kScanned = 0,
    kNotRiff = -1,       // the first four bytes are neither "RIFF" nor "RF64"
    kStreamFailed = -2,  // the byte stream failed during the scan
  };

  // The "ds64" payload is honoured only within these sizes.
  static constexpr std::uint32_t kSmallestDs64 = ds64_chunk::kPayloadWithoutTable;
  static constexpr std::uint32_t kLargestDs64 = 65536;
  // A real file lists a handful of chunks, a file of many small data or metadata chunks a million; a hostile one
  // of tiny chunks must not cost memory in proportion to a file of any size (32 bytes a chunk, here and again in
  // the WaveFileReader). Empty chunks and zero runs are never listed, so they do not count. Past the cap the walk
  // goes on to the end of the file: "data" chunks (the samples) and a first "fmt " are still listed, and the
  // blocks passed over are counted.
  static constexpr std::size_t kMostListedChunks = std::size_t{1} << 21;

  // Scans the file through a stream of its own; the outcome is in status().
  RiffChunkReader(const tovcore::File& file, bool openMode);
  // Scans the file that the stream reads, fileLength bytes long.
  RiffChunkReader(tovcore::IPlatformByteStream& stream, std::uint64_t fileLength, bool openMode);

  std::uint32_t formType() const { return formType_; }
  const ChunkTable& chunks() const { return chunks_; }
  const std::vector<SizeOverride>& sizeOverrides() const { return overrides_; }
  std::int32_t status() const { return status_; }
  bool openMode() const { return openMode_; }
  // The ScanRepair bits of the rules the walk applied.
  std::uint32_t repairs() const { return repairs_; }
  bool applied(ScanRepair repair) const { return (repairs_ & repair) != 0; }
  // Chunks that would be metadata blocks, found past kMostListedChunks and not listed.
  std::uint64_t unlistedBlocks() const { return unlistedBlocks_; }

 private:
  class Window;
  void scanCatching(tovcore::IPlatformByteStream& stream, std::uint64_t fileLength);
  std::int32_t scan(tovcore::IPlatformByteStream& stream, std::uint64_t fileLength);
  void walk(Window& window, std::uint64_t position);
  void list(const ChunkInfo& chunk);
  std::uint64_t chunkSize(Window& window, std::uint32_t id, std::uint32_t sizeField, std::uint64_t position,
                          std::uint64_t remaining);
  bool dataRunsToEndOfFile(Window& window, std::uint32_t sizeField, std::uint64_t payload, std::uint64_t remaining);
  bool chunksFollow(Window& window, std::uint64_t position) const;
  const SizeOverride* overrideFor(std::uint32_t id) const;

  std::uint32_t formType_ = 0;
  std::uint64_t riffEnd_ = 0;  // where the RIFF size (RF64: the one in "ds64") says the file ends
  ChunkTable chunks_;
  std::vector<SizeOverride> overrides_;
  std::vector<SizeOverride> overridesById_;  // the first override of each id, sorted by id
  std::int32_t status_ = kScanned;
  std::uint32_t repairs_ = 0;
  std::uint64_t unlistedBlocks_ = 0;
  bool formatListed_ = false;
  bool openMode_ = false;
};

// The overrides a "ds64" payload gives: ("data", data size), then its table when the table fits the payload.
std::vector<SizeOverride> ds64SizeOverrides(const std::vector<std::byte>& payload);

}  // namespace varn
