#pragma once
// One WAV or RF64 file opened for reading: scanned once by openWaveFileForReading, then served from its
// table of data chunks and other chunks through the stream the scan read, which every read positions anew.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "tovcore/ByteStreams.h"
#include "tovcore/Text.h"
#include "wave/ChunkInfo.h"
#include "wave/SampleLayout.h"
#include "wave/WaveFormat.h"
#include "wave/WaveResult.h"

namespace varn {

class RiffChunkReader;

class WaveFileReader {
 public:
  // The file that scan walked and whose format chunk is format, read through stream, fileSize bytes long.
  WaveFileReader(const WaveFormat& format, const RiffChunkReader& scan,
                 std::unique_ptr<tovcore::IPlatformByteStream> stream, std::uint64_t fileSize);
  WaveFileReader(const WaveFileReader&) = delete;
  WaveFileReader& operator=(const WaveFileReader&) = delete;

  // ---- summary: from the format chunk
  const WaveFormat& format() const { return format_; }
  std::uint32_t sampleRate() const { return format_.sampleRate; }
  std::int32_t channelCount() const { return format_.channelCount; }
  const std::vector<std::uint32_t>& channelLabels() const { return format_.channelLabels; }
  // The sizes and class the samples are read with, computed once at the open.
  const SampleLayout& layout() const { return layout_; }
  std::int32_t bytesPerSample() const { return layout_.bytesPerSample; }
  std::int64_t frameCount() const;

  // ---- the chunks the scan found
  std::uint64_t fileSize() const { return fileSize_; }
  std::uint64_t totalDataSize() const { return totalDataSize_; }
  // Where the sample data lies in the file: from the payload of the first data chunk to the end of the last;
  // none when the file holds no sample data.
  struct DataSpan {
    std::uint64_t begin = 0;
    std::uint64_t end = 0;
  };
  std::optional<DataSpan> sampleDataSpan() const;
  bool singleDataChunk() const { return dataChunks_.size() < 2; }
  // Every chunk but "fmt ", "data", "ds64", "JUNK", "JUNQ", "FLLR".
  const ChunkTable& otherChunks() const { return otherChunks_; }
  std::uint32_t repairs() const { return repairs_; }                // the ScanRepair bits of the rules the scan applied
  std::uint64_t unlistedBlocks() const { return unlistedBlocks_; }  // blocks past the scan's cap, not listed

  // Reads count bytes of the sample data (all data chunks as one stream) from offset; a range past the end of
  // the data copies the part that is there and is refused.
  WaveResult<> readSampleBytes(std::uint64_t offset, std::int64_t count, void* destination);
  // Reads count bytes of the file from position; kWaveReadFailed when the stream fails.
  WaveResult<> readFileBytes(std::uint64_t position, std::uint32_t count, void* destination);

 private:
  void readAt(std::uint64_t position, std::uint32_t count, std::byte* destination);

  WaveFormat format_;
  SampleLayout layout_;
  std::uint64_t fileSize_ = 0;
  ChunkTable dataChunks_;
  std::vector<std::uint64_t> dataChunkEnds_;  // end of each data chunk within the sample data: the running sums
  std::uint64_t totalDataSize_ = 0;
  ChunkTable otherChunks_;
  std::uint32_t repairs_ = 0;
  std::uint64_t unlistedBlocks_ = 0;
  // The stream the open scanned the file through; every read of the handle uses it, never the path again.
  std::unique_ptr<tovcore::IPlatformByteStream> readStream_;
};

WaveResult<std::unique_ptr<WaveFileReader>> openWaveFileForReading(const tovcore::UString& path, bool openMode);

}  // namespace varn
