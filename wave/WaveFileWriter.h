#pragma once
// One new WAV file being written, made by createWaveFileForWriting: the header, the sample data in one or (in
// the legacy large-file mode) several data chunks, the chunks of the metadata passes, and the closing
// fix-ups. The writer owns its destination, its chunk writer and every position it fixes up.
#include <cstdint>
#include <memory>
#include <optional>
#include <variant>
#include <vector>

#include "tovcore/File.h"
#include "tovcore/Text.h"
#include "wave/RiffChunkWriter.h"
#include "wave/WaveFormat.h"
#include "wave/WaveResult.h"
#include "wave/WriteDestination.h"

namespace varn {

class WaveFileWriter {
 public:
  WaveFileWriter() = default;
  // A writer that is still open is abandoned (abandonWriting); an unfinished replacement goes, and the file it
  // was to replace stays as it was.
  ~WaveFileWriter();
  WaveFileWriter(const WaveFileWriter&) = delete;
  WaveFileWriter& operator=(const WaveFileWriter&) = delete;

  // Prepares the destination of path and lays out the header and the format chunk of wf.
  WaveResult<> create(const tovcore::UString& path, const WaveFormat& wf);

  const WaveFormat& format() const { return format_; }
  std::int32_t channelCount() const { return format_.channelCount; }
  std::int32_t bytesPerSample() const { return static_cast<std::int32_t>(format_.bytesPerSample); }

  // Fails with kWaveWriteRefused (out of order, after the sample data ended, while a metadata chunk is open, or
  // after the streams closed) or kWaveWriteFailed (the stream failed; nothing more goes in).
  WaveResult<> writeSampleBytes(std::uint64_t offset, std::int32_t count, const void* bytes);
  // One chunk at a time and never inside the sample data. Id 0: a block copied whole, its header among the
  // bytes that follow.
  WaveResult<> beginChunk(std::uint32_t id);
  WaveResult<> writeChunkBytes(const void* bytes, std::uint32_t count);
  WaveResult<> endChunk();
  WaveResult<> endDataChunk();
  // Closes the streams with the sizes fixed up, and lets a replacement take the old file's place; an export
  // that lost something on its way (`whole` false) is closed all the same but replaces nothing.
  WaveResult<> completeFile(bool whole = true);
  // Closes a file that was not finished: its data chunk ended with the true size, no trailing metadata.
  void abandonWriting();
  std::uint64_t framesWritten() const;
  // What a completed replacement could not carry over from the file it replaced.
  const std::vector<NotCarried>& notCarried() const { return destination_.notCarried(); }

 private:
  // Where the file stands. Before the sample data, metadata chunks may go in; a data chunk open takes samples
  // only; once the sample data ended, metadata chunks may follow it but no sample does.
  struct BeforeData {};
  struct InData {
    RiffChunkWriter::Chunk chunk;
    std::uint64_t firstOffset;  // the sample offset its payload begins with
  };
  struct AfterData {};
  using Phase = std::variant<BeforeData, InData, AfterData>;

  WaveResult<> openForWriting(const tovcore::File& target);
  bool takesSamples() const;
  WaveResult<> beginDataChunk(std::uint64_t firstOffset);
  WaveResult<> endOpenDataChunk();

  WriteDestination destination_;
  RiffChunkWriter chunks_;
  WaveFormat format_;
  Phase phase_;
  std::optional<RiffChunkWriter::Chunk> metadataChunk_;  // begun and not yet ended
  std::uint64_t bytesWritten_ = 0;                       // also the offset the next block must begin at
};

// Fails with kWaveInvalidFormat (a frame the format chunk cannot say, a rate of 0, an unknown sample class:
// nothing touched) or kWaveCreateFailed.
WaveResult<std::unique_ptr<WaveFileWriter>> createWaveFileForWriting(
    const tovcore::UString& path, std::uint32_t sampleRate, std::uint32_t channelCount, std::uint32_t bytesPerSample,
    std::uint32_t bitsPerSample, std::uint32_t sampleClass, const std::vector<std::uint32_t>& channelLabels,
    bool reserveForRF64);

}  // namespace varn
