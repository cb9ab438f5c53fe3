#pragma once
// One pass over the top-level chunks of a RIFF or RF64 file. The walk goes to the physical end of the file
// (legacy large files hold several "data" chunks past a RIFF size of 0xFFFFFFFF) and never descends into a chunk.
#include <cstdint>
#include <vector>

#include "tovcore/File.h"
#include "wave/ChunkInfo.h"

namespace varn {

// A 64-bit size from "ds64" that replaces the 32-bit size field of every chunk with that id.
struct SizeOverride {
  std::uint32_t id = 0;
  std::uint64_t size = 0;
};

class RiffChunkReader {
 public:
  enum Status : std::int32_t {
    kScanned = 0,
    kNotRiff = -1,       // the first four bytes are neither "RIFF" nor "RF64"
    kStreamFailed = -2,  // the byte stream failed, or the walk gave up on a file of endless tiny chunks
  };

  // The "ds64" payload is honoured only within these sizes.
  static constexpr std::uint32_t kSmallestDs64 = 28;
  static constexpr std::uint32_t kLargestDs64 = 65536;
  // A real file has a handful of chunks; a hostile one of 8-byte headers must not cost a read per 8 bytes of
  // a huge (possibly sparse) file.
  static constexpr std::uint64_t kMostChunkHeaders = std::uint64_t{1} << 20;

  // Scans the file; the outcome is in status().
  RiffChunkReader(const tovcore::File& file, bool openMode);

  std::uint32_t formType() const { return formType_; }
  const ChunkTable& chunks() const { return chunks_; }
  const std::vector<SizeOverride>& sizeOverrides() const { return overrides_; }
  std::int32_t status() const { return status_; }
  bool openMode() const { return openMode_; }

 private:
  std::int32_t scan(const tovcore::File& file);

  std::uint32_t formType_ = 0;
  ChunkTable chunks_;
  std::vector<SizeOverride> overrides_;
  std::int32_t status_ = kScanned;
  bool openMode_ = false;
};

// The overrides a "ds64" payload gives: ("data", data size), then its table when the table fits the payload.
std::vector<SizeOverride> ds64SizeOverrides(const std::vector<std::byte>& payload);

}  // namespace varn
