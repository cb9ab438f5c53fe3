#pragma once
// One open WAV or RF64 file, for reading (scanned by openWaveFileForReading) or for writing (made by
// createWaveFileForWriting); a WaveFile is never switched from one to the other.
#include <cstdint>
#include <memory>
#include <vector>

#include "tovcore/ByteStreams.h"
#include "tovcore/File.h"
#include "tovcore/Text.h"
#include "wave/ChunkInfo.h"
#include "wave/RiffChunkWriter.h"
#include "wave/WaveError.h"
#include "wave/WaveFormat.h"
#include "wave/WaveResult.h"
#include "wave/WriteDestination.h"

namespace varn {

class WaveFile {
 public:
  WaveFile() = default;
  // A writer that is still open is abandoned (abandonWriting); an unfinished replacement goes, and the file it
  // was to replace stays as it was.
  ~WaveFile();
  WaveFile(const WaveFile&) = delete;
  WaveFile& operator=(const WaveFile&) = delete;

  // ---- summary (reading: from the format chunk after the sample-class rules; writing: from the WaveFormat)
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
  ChunkTable otherChunks;  // every chunk but "fmt ", "data", "ds64", "JUNK", "JUNQ", "FLLR"
  tovcore::File file;
  std::unique_ptr<tovcore::IPlatformByteStream> readStream;
  bool openMode = false;  // selects stream flag 2 instead of 1

  // ---- writing state
  WriteDestination writeDestination;
  RiffChunkWriter writer;
  WaveFormat writeFormat;
  std::uint64_t dataChunkPosition = 0;
  std::uint64_t openChunkPosition = 0;
  std::uint64_t dataChunkStartOffset = 0;
  std::uint64_t bytesWritten = 0;
  bool sampleBytesLost = false;  // a sample write failed in the stream and no later write took its place

  // ---- reading
  std::int64_t frameCount() const;
  WaveResult<> ensureReadStream();
  // Reads count bytes of the sample data (all data chunks as one stream) from offset; a range past the end of
  // the data copies the part that is there and is refused.
  WaveResult<> readSampleBytes(std::uint64_t offset, std::int64_t count, void* destination);

  // ---- writing
  bool openForWriting(const tovcore::File& target, const WaveFormat& wf, bool mode, std::uint32_t& errorCode);
  bool writeSampleBytes(std::uint64_t offset, std::int32_t count, const void* bytes, std::uint32_t& errorCode);
  // Id 0: a block copied whole, its header among the bytes that follow.
  bool beginChunk(std::uint32_t id);
  bool writeChunkBytes(const void* bytes, std::uint32_t count);
  bool endChunk();
  bool endDataChunk();
  bool completeFile();
  // Closes a file that was not finished: its data chunk ended with the true size, no trailing metadata.
  void abandonWriting();
  std::uint64_t framesWritten() const;
  std::int32_t writerChannelCount() const { return channelCount; }
  std::int32_t writerBytesPerSample() const { return bytesPerSample; }

  int streamFlags() const { return openMode ? 2 : 1; }
};

WaveResult<std::unique_ptr<WaveFile>> openWaveFileForReading(const tovcore::UString& path, bool openMode);

std::unique_ptr<WaveFile> createWaveFileForWriting(const tovcore::UString& path, std::uint32_t sampleRate,
                                                   std::uint32_t channelCount, std::uint32_t bytesPerSample,
                                                   std::uint32_t bitsPerSample, std::uint32_t sampleClass,
                                                   const std::vector<std::uint32_t>& channelLabels,
                                                   bool reserveForRF64, bool openMode, std::uint32_t& errorCode);

}  // namespace varn
