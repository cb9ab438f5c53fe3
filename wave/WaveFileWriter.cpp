// A new file: the header, the sample data in one or (legacy large-file mode) several data chunks, the chunks of
// the metadata passes, and the closing fix-ups. The host streams throw on failure; every operation here catches
// where it enters (catchStreamFailures), marks the chunk writer failed and answers with its WaveError.
#include <array>
#include <exception>
#include <span>

#include "wave/ChannelMask.h"
#include "wave/ChunkLayouts.h"
#include "wave/FormatChunkEncoder.h"
#include "wave/LittleEndian.h"
#include "wave/SampleTypes.h"
#include "wave/WaveFileWriter.h"

namespace varn {

namespace {

// The host stream's access for a new file: plain writing, not the open mode of a file edited in place.
constexpr int kWriteStreamFlags = 1;

// A whole chunk whose payload is known up front.
void writeChunk(RiffChunkWriter& writer, std::uint32_t id, std::span<const std::byte> payload) {
  const RiffChunkWriter::Chunk chunk = writer.beginChunk(id);
  writer.writeBytes(payload.data(), static_cast<std::uint32_t>(payload.size()));
  writer.endChunk(chunk);
}

// The WaveFormat of a new file; false for a sample class the writer does not know.
bool buildWriteFormat(std::uint32_t sampleRate, std::uint32_t channelCount, std::uint32_t bytesPerSample,
                      std::uint32_t bitsPerSample, std::uint32_t sampleClass,
                      const std::vector<std::uint32_t>& channelLabels, bool reserveForRF64, WaveFormat& wf) {
  wf = WaveFormat{};
  wf.sampleRate = sampleRate;
  wf.channelCount = static_cast<std::int32_t>(channelCount);
  wf.bytesPerSample = bytesPerSample;
  wf.bitsPerSample = bitsPerSample;
  wf.channelLabels = channelLabels;
  wf.largeFileMode = reserveForRF64 ? kLargeFileReserveRF64 : kLargeFileSplitDataChunks;
  const bool ambisonic = !channelLabels.empty() && channelLabels.front() == kLabelAmbisonicW;
  switch (sampleClass) {
    case kSampleClassInteger: wf.formatKind = ambisonic ? kFormatAmbisonicPCM : kFormatPCM; break;
    case kSampleClassFloat: wf.formatKind = ambisonic ? kFormatAmbisonicFloat : kFormatFloat; break;
    default: {
      // A legacy float layout claims integer PCM and carries its type's mark: its marker, or else its declared
      // bits in its container.
      const SampleTypeInfo* legacy = legacyFloatTypeOfClass(sampleClass);
      if (legacy == nullptr) return false;
      const LegacyFloatMark& mark = *legacy->legacyFloat;
      wf.formatKind = kFormatPCM;
      wf.bitsPerSample = mark.declaredBits;
      wf.extraFormatBytes.assign(mark.marker.begin(), mark.marker.end());
      if (mark.marker.empty()) wf.bytesPerSample = legacy->bytesPerSample;
    }
  }
  wf.validBits = wf.bitsPerSample;
  return true;
}

// Runs one write through the chunk writer: a failure thrown marks the writer failed and answers with `code`.
template <typename Operation>
WaveResult<> writeThrough(RiffChunkWriter& writer, WaveErrorCode code, Operation&& operation) {
  return catchStreamFailures(code, [&]() -> WaveResult<> {
    try {
      operation();
      return {};
    } catch (...) {
      writer.markFailed();
      throw;
    }
  });
}

}  // namespace

WaveResult<std::unique_ptr<WaveFileWriter>> createWaveFileForWriting(
    const tovcore::UString& path, std::uint32_t sampleRate, std::uint32_t channelCount, std::uint32_t bytesPerSample,
    std::uint32_t bitsPerSample, std::uint32_t sampleClass, const std::vector<std::uint32_t>& channelLabels,
    bool reserveForRF64) {
  WaveFormat wf;
  // A frame or a byte rate the format chunk cannot say, or a rate of 0 (no host plays or opens such a file), is
  // refused like an unknown sample class: untouched disk.
  if (!frameFitsFormatChunk(channelCount, bytesPerSample) || sampleRate == 0 ||
      !byteRateFitsFormatChunk(sampleRate, channelCount, bytesPerSample) ||
      !buildWriteFormat(sampleRate, channelCount, bytesPerSample, bitsPerSample, sampleClass, channelLabels,
                        reserveForRF64, wf)) {
    return waveError(kWaveInvalidFormat);
  }
  return catchStreamFailures(kWaveCreateFailed, [&]() -> WaveResult<std::unique_ptr<WaveFileWriter>> {
    auto file = std::make_unique<WaveFileWriter>();
    if (WaveResult<> created = file->create(path, wf); !created) return created.error();
    return file;
  });
}

WaveFileWriter::~WaveFileWriter() {
  if (chunks_.isOpen()) abandonWriting();
}

WaveResult<> WaveFileWriter::create(const tovcore::UString& path, const WaveFormat& wf) {
  format_ = wf;
  // An existing file is not deleted: a complete export takes its place when it finishes.
  if (WaveResult<> prepared = destination_.prepare(tovcore::File(path)); !prepared) return prepared;
  return openForWriting(destination_.file());
}

WaveResult<> WaveFileWriter::openForWriting(const tovcore::File& target) {
  phase_ = BeforeData{};
  metadataChunk_.reset();
  bytesWritten_ = 0;
  try {
    tovcore::File file = target;
    if (!file.Exists()) file.Create(false);
    chunks_.open(file, kWriteStreamFlags, static_cast<std::uint32_t>(format_.channelCount) * format_.bytesPerSample,
                 format_.largeFileMode == kLargeFileReserveRF64);
    writeChunk(chunks_, kIdFmt, encodeFormatChunk(format_));
    return {};
  } catch (const std::exception&) {
    chunks_.markFailed();
    try {
      chunks_.closeWriter(0);
    } catch (const std::exception&) {
      // The header could not be fixed up either; the partial file stays as it is.
    }
    return waveError(kWaveCreateFailed);
  }
}

bool WaveFileWriter::takesSamples() const {
  // Once the sample data ended, chunks may follow it; samples after them would no longer be one stream.
  return chunks_.isOpen() && !std::holds_alternative<AfterData>(phase_) && !metadataChunk_;
}

WaveResult<> WaveFileWriter::beginDataChunk(std::uint64_t firstOffset) {
  return writeThrough(chunks_, kWaveWriteFailed, [&] { phase_ = InData{chunks_.beginChunk(kIdData), firstOffset}; });
}

// Ends the data chunk if one is open; the sample data has ended either way.
WaveResult<> WaveFileWriter::endOpenDataChunk() {
  if (!chunks_.isWritable()) return waveError(kWaveWriteRefused);
  return writeThrough(chunks_, kWaveWriteFailed, [&] {
    if (const InData* data = std::get_if<InData>(&phase_)) chunks_.endChunk(data->chunk);
    phase_ = AfterData{};
  });
}

WaveResult<> WaveFileWriter::writeSampleBytes(std::uint64_t offset, std::int32_t count, const void* bytes) {
  if (!takesSamples() || offset != bytesWritten_ || count < 0 || (bytes == nullptr && count > 0)) {
    return waveError(kWaveWriteRefused);
  }
  // After a failed write the stream's state is settled only at closing; nothing more goes in.
  if (!chunks_.isWritable()) return waveError(kWaveWriteFailed);
  if (std::holds_alternative<BeforeData>(phase_)) {
    if (WaveResult<> begun = beginDataChunk(0); !begun) return begun;
  }
  return writeThrough(chunks_, kWaveWriteFailed, [&] {
    InData& data = std::get<InData>(phase_);
    const auto length = static_cast<std::uint64_t>(count);
    // A block is never divided: the whole block goes into a new chunk when it would bring this one to 4 GiB.
    if (format_.largeFileMode != kLargeFileReserveRF64 && (offset - data.firstOffset) + length >= k4GiB) {
      chunks_.endChunk(data.chunk);
      data = InData{chunks_.beginChunk(kIdData), offset};
    }
    chunks_.writePayloadAt(data.chunk, offset - data.firstOffset, bytes, static_cast<std::uint32_t>(count));
    bytesWritten_ += length;
  });
}

WaveResult<> WaveFileWriter::beginChunk(std::uint32_t id) {
  if (!chunks_.isWritable() || metadataChunk_ || std::holds_alternative<InData>(phase_)) {
    return waveError(kWaveWriteRefused);
  }
  return writeThrough(chunks_, kWaveWriteFailed, [&] { metadataChunk_ = chunks_.beginChunk(id); });
}

WaveResult<> WaveFileWriter::writeChunkBytes(const void* bytes, std::uint32_t count) {
  if (!chunks_.isWritable() || std::holds_alternative<InData>(phase_) || (bytes == nullptr && count > 0)) {
    return waveError(kWaveWriteRefused);
  }
  return writeThrough(chunks_, kWaveWriteFailed, [&] { chunks_.writeBytes(bytes, count); });
}

WaveResult<> WaveFileWriter::endChunk() {
  if (!chunks_.isWritable()) return waveError(kWaveWriteRefused);
  return writeThrough(chunks_, kWaveWriteFailed, [&] {
    if (metadataChunk_) chunks_.endChunk(*metadataChunk_);
    metadataChunk_.reset();
  });
}

WaveResult<> WaveFileWriter::endDataChunk() {
  // Readers refuse a file without a data chunk, so one without samples gets an empty one.
  if (chunks_.isWritable() && std::holds_alternative<BeforeData>(phase_)) {
    if (WaveResult<> begun = beginDataChunk(0); !begun) return begun;
  }
  return endOpenDataChunk();
}

std::uint64_t WaveFileWriter::framesWritten() const {
  const std::uint32_t frameBytes = static_cast<std::uint32_t>(format_.channelCount) * format_.bytesPerSample;
  return frameBytes == 0 ? 0 : bytesWritten_ / frameBytes;
}

WaveResult<> WaveFileWriter::completeFile(bool whole) {
  if (!chunks_.isOpen()) return waveError(kWaveWriteRefused);
  const WaveResult<> closed = catchStreamFailures(kWaveWriteFailed, [&]() -> WaveResult<> {
    chunks_.closeWriter(framesWritten());
    return {};
  });
  if (!closed) return closed;
  // A file that lost a block or its trailing metadata takes no other file's place, even when the host finishes
  // it all the same.
  if (destination_.replaces() && !whole) return waveError(kWaveWriteFailed);
  return destination_.commit();
}

void WaveFileWriter::abandonWriting() {
  // What was written stays, with true sizes: a data chunk that was begun is ended as on finishing, a metadata
  // chunk left open becomes padding; nothing is added, neither the metadata that belongs after the data nor an
  // empty data chunk.
  if (std::holds_alternative<InData>(phase_)) (void)endOpenDataChunk();
  try {
    chunks_.closeWriter(framesWritten());
  } catch (...) {
    // The sizes describe whatever reached the file; an abandoned file has no one to report to.
  }
}

}  // namespace varn
