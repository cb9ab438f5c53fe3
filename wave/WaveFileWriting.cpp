// The writing side of WaveFile: the header, the sample data in one or (legacy large-file mode) several data
// chunks, the chunks of the metadata passes, and the closing fix-ups. The host streams throw on failure; every
// operation here catches at its own boundary and answers with a result (and a code where the caller reports one).
#include <array>
#include <exception>
#include <span>

#include "wave/ChannelMask.h"
#include "wave/ChunkLayouts.h"
#include "wave/FormatChunkEncoder.h"
#include "wave/LittleEndian.h"
#include "wave/WaveFile.h"

namespace varn {

namespace {

// Stream buffer size and alignment, as the host's buffered stream expects them.
constexpr std::uint32_t kWriteBufferSize = 32768;
constexpr std::uint32_t kWriteBufferAlignment = 4096;
// The "JUNK" payload that keeps room for a "ds64" chunk; as long as that chunk's payload.
constexpr char kReserveText[] = "reserved for RF64 ds64 chunk";
constexpr std::uint32_t kReserveSize = sizeof kReserveText - 1;
static_assert(kReserveSize == ds64_chunk::kPayloadWithoutTable);

// A whole chunk whose payload is known up front.
void writeChunk(RiffChunkWriter& writer, std::uint32_t id, std::span<const std::byte> payload) {
  const std::uint64_t header = writer.beginChunk(id);
  writer.bufferedStream->WriteBlock(payload.data(), static_cast<std::uint32_t>(payload.size()));
  writer.endChunk(header, 0);
}

// The WaveFormat of a new file; false for a sample class the writer does not know.
bool buildWriteFormat(std::uint32_t sampleRate, std::uint32_t channelCount, std::uint32_t bytesPerSample,
                      std::uint32_t bitsPerSample, std::uint32_t sampleClass,
                      const std::vector<std::uint32_t>& channelLabels, bool reserveForRF64, WaveFormat& wf) {
  wf = WaveFormat{};
  wf.status = kFormatDecoded;
  wf.sampleRate = sampleRate;
  wf.channelCount = static_cast<std::int32_t>(channelCount);
  wf.bytesPerSample = bytesPerSample;
  wf.bitsPerSample = bitsPerSample;
  wf.channelLabels = channelLabels;
  wf.largeFileMode = reserveForRF64 ? kLargeFileReserveRF64 : kLargeFileSplitDataChunks;
  const bool ambisonic = !channelLabels.empty() && channelLabels.front() == kLabelAmbisonicW;
  switch (sampleClass) {
    case kSampleClassInteger:
      wf.formatKind = ambisonic ? kFormatAmbisonicPCM : kFormatPCM;
      break;
    case kSampleClassFloat:
      wf.formatKind = ambisonic ? kFormatAmbisonicFloat : kFormatFloat;
      break;
    case kSampleClassLegacy16_8:
      wf.formatKind = kFormatPCM;
      wf.extraFormatBytes = {0x01, 0x00};  // marks a float layout inside an integer PCM chunk
      break;
    case kSampleClassLegacy24_0:
      wf.formatKind = kFormatPCM;
      wf.bytesPerSample = 4;  // 24 bits in a 4-byte container is what marks this layout
      wf.bitsPerSample = 24;
      break;
    default:
      return false;
  }
  wf.validBits = wf.bitsPerSample;
  return true;
}

// Ends the chunk whose header is at headerPosition, if one is open there (0: none), and forgets it.
bool endOpenChunk(RiffChunkWriter& writer, std::uint64_t& headerPosition) {
  if (!writer.isWritable()) return false;
  try {
    if (headerPosition != 0) writer.endChunk(headerPosition, 0);
    headerPosition = 0;
    return true;
  } catch (const std::exception&) {
    writer.failed = true;
    return false;
  }
}

}  // namespace

std::unique_ptr<WaveFile> createWaveFileForWriting(const tovcore::UString& path, std::uint32_t sampleRate,
                                                   std::uint32_t channelCount, std::uint32_t bytesPerSample,
                                                   std::uint32_t bitsPerSample, std::uint32_t sampleClass,
                                                   const std::vector<std::uint32_t>& channelLabels,
                                                   bool reserveForRF64, bool openMode, std::uint32_t& errorCode) {
  errorCode = kWaveOk;
  WaveFormat wf;
  // A frame the format chunk cannot say, or a rate of 0 (no host plays or opens such a file), is refused like
  // an unknown sample class: untouched disk.
  if (!frameFitsFormatChunk(channelCount, bytesPerSample) || sampleRate == 0 ||
      !buildWriteFormat(sampleRate, channelCount, bytesPerSample, bitsPerSample, sampleClass, channelLabels,
                        reserveForRF64, wf)) {
    errorCode = kWaveInvalidFormat;
    return nullptr;
  }
  try {
    auto file = std::make_unique<WaveFile>();
    // An existing file is not deleted: a complete export takes its place when it finishes.
    if (!file->writeDestination.prepare(tovcore::File(path))) {
      errorCode = kWaveCreateFailed;
      return nullptr;
    }
    if (!file->openForWriting(file->writeDestination.file(), wf, openMode, errorCode)) return nullptr;
    return file;
  } catch (const std::exception&) {
    errorCode = kWaveCreateFailed;
    return nullptr;
  }
}

bool WaveFile::openForWriting(const tovcore::File& target, const WaveFormat& wf, bool mode, std::uint32_t& errorCode) {
  file = target;
  writeFormat = wf;
  openMode = mode;
  dataChunkPosition = 0;
  openChunkPosition = 0;
  dataChunkStartOffset = 0;
  bytesWritten = 0;
  sampleRate = wf.sampleRate;
  channelCount = wf.channelCount;
  bytesPerSample = static_cast<std::int32_t>(wf.bytesPerSample);
  bitsPerSample = static_cast<std::int32_t>(wf.bitsPerSample);
  try {
    if (!file.Exists()) file.Create(false);
    writer.platformStream = std::make_unique<tovcore::OPlatformByteStream>(file, streamFlags());
    writer.bufferedStream =
        std::make_unique<tovcore::OBufferedByteStream>(*writer.platformStream, kWriteBufferSize, kWriteBufferAlignment);
    writer.frameBytes = static_cast<std::uint32_t>(wf.channelCount) * wf.bytesPerSample;
    tovcore::OBufferedByteStream& out = *writer.bufferedStream;
    // "RIFF", a size that says "read to the end of the file" until closing, "WAVE".
    std::array<std::byte, riff_header::kLength> riffHeader{};
    writeLE<std::uint32_t>(riffHeader, riff_header::kId, kIdRIFF);
    writeLE<std::uint32_t>(riffHeader, riff_header::kSize, RiffChunkWriter::kUnknownSize);
    writeLE<std::uint32_t>(riffHeader, riff_header::kFormType, kIdWAVE);
    writer.riffSizePosition = out.GetPos() + riff_header::kSize;
    out.WriteBlock(riffHeader.data(), static_cast<std::uint32_t>(riffHeader.size()));
    if (writeFormat.largeFileMode == kLargeFileReserveRF64) {
      writer.reserveWritten = true;
      writer.reservePosition = writer.beginChunk(kIdJUNK);
      out.WriteBlock(kReserveText, kReserveSize);
      writer.endChunk(writer.reservePosition, 0);
    }
    writeChunk(writer, kIdFmt, encodeFormatChunk(writeFormat));
    return true;
  } catch (const std::exception&) {
    writer.failed = true;
    try {
      writer.closeWriter(0);
    } catch (const std::exception&) {
      // The header could not be fixed up either; the partial file stays as it is.
    }
    errorCode = kWaveCreateFailed;
    return false;
  }
}

bool WaveFile::writeSampleBytes(std::uint64_t offset, std::int32_t count, const void* bytes, std::uint32_t& errorCode) {
  errorCode = kWaveOk;
  const bool continues = openMode || offset == bytesWritten;
  // Nothing before the open data chunk can be rewritten: its bytes lie in a chunk that is already closed.
  const bool insideOpenChunk = offset >= dataChunkStartOffset;
  // Once the sample data is closed, chunks may follow it; samples after them would no longer be one stream.
  const bool dataClosed = !openMode && dataChunkPosition == 0 && writer.hasChunk(kIdData);
  if (!writer.isOpen() || !continues || !insideOpenChunk || dataClosed || openChunkPosition != 0 || count < 0 ||
      (bytes == nullptr && count > 0)) {
    errorCode = kWaveWriteRefused;
    return false;
  }
  // After a failed write the stream's state is settled only at closing; nothing more goes in.
  if (writer.failed) {
    errorCode = kWaveWriteFailed;
    return false;
  }
  try {
    if (dataChunkPosition == 0) dataChunkPosition = writer.beginChunk(kIdData);
    const auto length = static_cast<std::uint64_t>(count);
    // A block is never divided: the whole block goes into a new chunk when it would bring this one to 4 GiB.
    if (writeFormat.largeFileMode != kLargeFileReserveRF64 && (offset - dataChunkStartOffset) + length >= k4GiB) {
      writer.endChunk(dataChunkPosition, 0);
      dataChunkPosition = writer.beginChunk(kIdData);
      dataChunkStartOffset = offset;
    }
    tovcore::OBufferedByteStream& out = *writer.bufferedStream;
    const std::uint64_t target = dataChunkPosition + kChunkHeaderSize + (offset - dataChunkStartOffset);
    if (out.GetPos() != target) out.SetPos(target);
    out.WriteBlock(bytes, static_cast<std::uint32_t>(count));
    bytesWritten = openMode ? offset + length : bytesWritten + length;
    sampleBytesLost = false;
    return true;
  } catch (const std::exception&) {
    sampleBytesLost = true;
    writer.failed = true;
    errorCode = kWaveWriteFailed;
    return false;
  }
}

bool WaveFile::beginChunk(std::uint32_t id) {
  // One chunk at a time, and never inside the sample data.
  if (!writer.isWritable() || openChunkPosition != 0 || dataChunkPosition != 0) return false;
  try {
    openChunkPosition = writer.beginChunk(id);
    return true;
  } catch (const std::exception&) {
    writer.failed = true;
    return false;
  }
}

bool WaveFile::writeChunkBytes(const void* bytes, std::uint32_t count) {
  if (!writer.isWritable() || dataChunkPosition != 0 || (bytes == nullptr && count > 0)) return false;
  try {
    writer.bufferedStream->WriteBlock(bytes, count);
    return true;
  } catch (const std::exception&) {
    writer.failed = true;
    return false;
  }
}

bool WaveFile::endChunk() { return endOpenChunk(writer, openChunkPosition); }

bool WaveFile::endDataChunk() {
  // Readers refuse a file without a data chunk, so one without samples gets an empty one.
  if (writer.isWritable() && dataChunkPosition == 0 && !writer.hasChunk(kIdData)) {
    try {
      dataChunkPosition = writer.beginChunk(kIdData);
    } catch (const std::exception&) {
      writer.failed = true;
      return false;
    }
  }
  return endOpenChunk(writer, dataChunkPosition);
}

std::uint64_t WaveFile::framesWritten() const {
  const std::uint32_t frameBytes = static_cast<std::uint32_t>(writeFormat.channelCount) * writeFormat.bytesPerSample;
  return frameBytes == 0 ? 0 : bytesWritten / frameBytes;
}

bool WaveFile::completeFile() {
  if (!writer.isOpen()) return false;
  try {
    writer.closeWriter(framesWritten());
  } catch (const std::exception&) {
    return false;
  }
  // A file that lost a block takes no other file's place, even when the host finishes it all the same.
  if (writeDestination.replaces() && sampleBytesLost) return false;
  return writeDestination.commit();
}

void WaveFile::abandonWriting() {
  // What was written stays, with true sizes: a data chunk that was begun is ended as on finishing; nothing is
  // added, neither the metadata that belongs after the data nor an empty data chunk.
  endOpenChunk(writer, dataChunkPosition);
  try {
    writer.closeWriter(framesWritten());
  } catch (...) {
    // The sizes describe whatever reached the file; an abandoned file has no one to report to.
  }
}

}  // namespace varn
