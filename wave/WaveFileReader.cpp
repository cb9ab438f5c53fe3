// Opening a WAV or RF64 file for reading, and reading its sample bytes across all of its "data" chunks.
#include <algorithm>
#include <array>
#include <exception>
#include <iterator>
#include <memory>
#include <optional>
#include <vector>

#include "wave/FormatChunkDecoder.h"
#include "wave/LittleEndian.h"
#include "wave/RiffChunkReader.h"
#include "wave/WaveFileReader.h"

namespace varn {

namespace {

// The largest piece one ReadBlock is given.
constexpr std::uint64_t kLargestPiece = std::uint64_t{1} << 31;

// The code the opener gives for a format the plug-in does not read; none for the kinds it reads.
std::optional<WaveErrorCode> formatKindCode(std::int32_t formatKind) {
  switch (formatKind) {
    case kFormatPCM:
    case kFormatFloat:
    case kFormatAmbisonicPCM:
    case kFormatAmbisonicFloat: return std::nullopt;
    case kFormatMSADPCM: return kWaveFormatADPCM;
    case kFormatIMAADPCM: return kWaveFormatIMADVIADPCM;
    case kFormatALaw: return kWaveFormatALAW;
    case kFormatMuLaw: return kWaveFormatMULAW;
    case kFormatGSM610: return kWaveFormatGSM;
    default: return kWaveFormatUnknown;
  }
}

// No host can use a file without channels (a field of 0x8000 and more is a negative count) or without a rate.
bool hasChannelsAndRate(const WaveFormat& format) { return format.channelCount > 0 && format.sampleRate != 0; }

// The one stream an open reads through, and the length of its file.
struct OpenedStream {
  std::unique_ptr<tovcore::IPlatformByteStream> stream;
  std::uint64_t length = 0;
};

// Where byte `offset` of the sample data lies: the index of its data chunk and the position in that payload.
struct DataPosition {
  std::size_t chunk = 0;
  std::uint64_t inChunk = 0;
};

// A binary search over the chunks' cumulative ends, so that a file of many small data chunks reads in time
// linear in its size; past the data, the chunk index is the chunk count.
DataPosition findDataByte(const std::vector<std::uint64_t>& ends, std::uint64_t offset) {
  const auto holding = std::upper_bound(ends.begin(), ends.end(), offset);
  const auto chunk = static_cast<std::size_t>(holding - ends.begin());
  if (holding == ends.end()) return {chunk, 0};
  return {chunk, offset - (chunk == 0 ? 0 : ends[chunk - 1])};
}

}  // namespace

WaveResult<std::unique_ptr<WaveFileReader>> openWaveFileForReading(const tovcore::UString& path, bool openMode) {
  // A failure thrown past the checks below is a general open failure, which the caller reports without a
  // specific message.
  return catchStreamFailures(kWaveOpenFailed, [&]() -> WaveResult<std::unique_ptr<WaveFileReader>> {
    const tovcore::File source(path);
    if (!source.Exists()) return waveError(kWaveFileDoesNotExist);
    // The file is opened once: the scan, the format chunk and every later read of the handle go through this
    // stream, so they all read the file the chunk table describes, whatever is put at the path meanwhile.
    OpenedStream opened;
    try {
      opened.stream = std::make_unique<tovcore::IPlatformByteStream>(source, openMode ? 2 : 1);
      opened.length = opened.stream->Length();
    } catch (const std::exception&) {
      return waveError(kWaveCorruptFile);
    }
    const RiffChunkReader reader(*opened.stream, opened.length, openMode);
    if (reader.status() != RiffChunkReader::kScanned) {
      return waveError(reader.status() == RiffChunkReader::kNotRiff ? kWaveNotAWaveFile : kWaveCorruptFile);
    }
    if (reader.formType() != kIdWAVE) return waveError(kWaveNotAWaveFile);
    WaveResult<WaveFormat> decoded = decodeFormatChunk(*opened.stream, reader.chunks());
    if (!decoded) return decoded.error();
    const WaveFormat format = decoded.take();
    if (const std::optional<WaveErrorCode> code = formatKindCode(format.formatKind)) {
      return waveError(*code, *code == kWaveFormatUnknown ? format.formatTag : 0);
    }
    if (!hasChannelsAndRate(format)) return waveError(kWaveInvalidFormat);
    return std::make_unique<WaveFileReader>(format, reader, std::move(opened.stream), opened.length);
  });
}

WaveFileReader::WaveFileReader(const WaveFormat& format, const RiffChunkReader& scan,
                               std::unique_ptr<tovcore::IPlatformByteStream> stream, std::uint64_t fileSize)
    : format_(format), layout_(sampleLayoutOf(format)), fileSize_(fileSize),
      dataChunks_(chunksWithId(scan.chunks(), kIdData)), repairs_(scan.repairs()),
      unlistedBlocks_(scan.unlistedBlocks()), readStream_(std::move(stream)) {
  std::copy_if(scan.chunks().begin(), scan.chunks().end(), std::back_inserter(otherChunks_),
               [](const ChunkInfo& chunk) { return isMetadataChunkId(chunk.id); });
  // Chunks never overlap and are cut at the end of the file, so the sums stay below the file length.
  dataChunkEnds_.reserve(dataChunks_.size());
  for (const ChunkInfo& chunk : dataChunks_) {
    totalDataSize_ += chunk.size;
    dataChunkEnds_.push_back(totalDataSize_);
  }
}

std::optional<WaveFileReader::DataSpan> WaveFileReader::sampleDataSpan() const {
  if (totalDataSize_ == 0) return std::nullopt;
  return DataSpan{dataChunks_.front().payloadOffset, dataChunks_.back().payloadOffset + dataChunks_.back().size};
}

std::int64_t WaveFileReader::frameCount() const {
  if (layout_.bytesPerSample == 0 || channelCount() == 0) return 0;
  return static_cast<std::int64_t>(totalDataSize_) / layout_.bytesPerSample / channelCount();
}

void WaveFileReader::readAt(std::uint64_t position, std::uint32_t count, std::byte* destination) {
  readStream_->CurPos(position);
  readStream_->ReadBlock(destination, count);
}

WaveResult<> WaveFileReader::readFileBytes(std::uint64_t position, std::uint32_t count, void* destination) {
  if (!readStream_ || destination == nullptr) return waveError(kWaveReadRefused);
  return catchStreamFailures(kWaveReadFailed, [&]() -> WaveResult<> {
    readAt(position, count, static_cast<std::byte*>(destination));
    return {};
  });
}

WaveResult<> WaveFileReader::readSampleBytes(std::uint64_t offset, std::int64_t count, void* destination) {
  if (!readStream_) return waveError(kWaveReadFailed);
  if (destination == nullptr || count < 0) return waveError(kWaveReadRefused);
  // A file that shrank since it was opened fails here, in the middle of a read; the stream seeks anew each time.
  return catchStreamFailures(kWaveReadFailed, [&]() -> WaveResult<> {
    auto* out = static_cast<std::byte*>(destination);
    auto left = static_cast<std::uint64_t>(count);
    // The chunk is looked up once; each later piece starts where the one before it ended.
    DataPosition at = findDataByte(dataChunkEnds_, offset);
    while (left != 0) {
      if (at.chunk >= dataChunks_.size()) return waveError(kWaveReadRefused);
      const ChunkInfo& chunk = dataChunks_[at.chunk];
      const std::uint64_t piece = std::min({left, kLargestPiece, chunk.size - at.inChunk});
      readAt(chunk.payloadOffset + at.inChunk, static_cast<std::uint32_t>(piece), out);
      out += piece;
      left -= piece;
      at.inChunk += piece;
      if (at.inChunk == chunk.size) at = {at.chunk + 1, 0};
    }
    return {};
  });
}

}  // namespace varn
