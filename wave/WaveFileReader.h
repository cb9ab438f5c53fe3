#pragma once
// One WAV or RF64 file opened for reading: scanned once by openWaveFileForReading, then served from its
// table of data chunks and other chunks through the stream the scan read, which every read positions anew.
#include <cstdint>
#include <memory>
#include <vector>

#include "tovcore/ByteStreams.h"
#include "tovcore/File.h"
#include "tovcore/Text.h"
#include "wave/ChunkInfo.h"
#include "wave/WaveFormat.h"
#include "wave/WaveResult.h"

namespace varn {

class WaveFileReader {
 public:
  WaveFileReader() = default;
  WaveFileReader(const WaveFileReader&) = delete;
  WaveFileReader& operator=(const WaveFileReader&) = delete;

  // ---- summary: from the format chunk after the sample-class rules
  std::uint32_t sampleRate = 0;
  std::int32_t channelCount = 0;
  std::int32_t bytesPerSample = 0;
  std::int32_t bitsPerSample = 0;
  std::uint32_t sampleClass = 0;
  std::uint64_t totalDataSize = 0;
  WaveFormat format;
  std::uint64_t fileSize = 0;
  std::uint64_t firstDataOffset = 0;  // 0 when there is no sample data
  std::uint64_t dataEnd = 0;          // 0 when there is no sample data
  std::vector<std::uint32_t> channelLabels;
  bool singleDataChunk = true;
  ChunkTable dataChunks;
  std::vector<std::uint64_t> dataChunkEnds;  // end of each data chunk within the sample data: the running sums
  ChunkTable otherChunks;                    // every chunk but "fmt ", "data", "ds64", "JUNK", "JUNQ", "FLLR"
  std::uint32_t repairs = 0;                 // the ScanRepair bits of the rules the scan applied
  std::uint64_t unlistedBlocks = 0;          // blocks the scan found past its cap and did not list
  tovcore::File file;
  // The stream the open scanned the file through; every read of the handle uses it, never the path again.
  std::unique_ptr<tovcore::IPlatformByteStream> readStream;
  bool openMode = false;  // selects stream flag 2 instead of 1

  std::int64_t frameCount() const;
  // Reads count bytes of the sample data (all data chunks as one stream) from offset; a range past the end of
  // the data copies the part that is there and is refused.
  WaveResult<> readSampleBytes(std::uint64_t offset, std::int64_t count, void* destination);

  int streamFlags() const { return openMode ? 2 : 1; }
};

WaveResult<std::unique_ptr<WaveFileReader>> openWaveFileForReading(const tovcore::UString& path, bool openMode);

}  // namespace varn
