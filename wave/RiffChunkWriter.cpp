#include "wave/RiffChunkWriter.h"

#include <algorithm>
#include <array>
#include <exception>
#include <span>
#include <stdexcept>

#include "wave/LittleEndian.h"

namespace varn {

namespace {

// Stream buffer size and alignment, as the host's buffered stream expects them.
constexpr std::uint32_t kWriteBufferSize = 32768;
constexpr std::uint32_t kWriteBufferAlignment = 4096;
// The "JUNK" payload that keeps room for a "ds64" chunk; as long as that chunk's payload.
constexpr char kReserveText[] = "reserved for RF64 ds64 chunk";
constexpr std::uint32_t kReserveSize = sizeof kReserveText - 1;
static_assert(kReserveSize == ds64_chunk::kPayloadWithoutTable);

std::uint32_t clampedSize(std::uint64_t size) {
  return size >= k4GiB ? RiffChunkWriter::kUnknownSize : static_cast<std::uint32_t>(size);
}

void writeU32(tovcore::OByteStream& out, std::uint32_t value) {
  std::array<std::byte, sizeof value> bytes{};
  writeLE<std::uint32_t>(bytes, 0, value);
  out.WriteBlock(bytes.data(), sizeof value);
}

void writeU32At(tovcore::OByteStream& out, std::uint64_t position, std::uint32_t value) {
  out.SetPos(position);
  writeU32(out, value);
}

// A chunk header in one block, so that its id and size reach the file together.
void writeHeader(tovcore::OByteStream& out, std::uint32_t id, std::uint32_t size) {
  std::array<std::byte, kChunkHeaderSize> header{};
  writeLE<std::uint32_t>(header, chunk_header::kId, id);
  writeLE<std::uint32_t>(header, chunk_header::kSize, size);
  out.WriteBlock(header.data(), static_cast<std::uint32_t>(header.size()));
}

void writeHeaderAt(tovcore::OByteStream& out, std::uint64_t position, std::uint32_t id, std::uint32_t size) {
  out.SetPos(position);
  writeHeader(out, id, size);
}

// The size field of a whole chunk whose header is at headerPosition and whose payload ends at end.
std::uint32_t wholeChunkSize(std::uint64_t headerPosition, std::uint64_t end) {
  // An end inside the chunk's own header would wrap the size to nearly 2^64.
  return clampedSize(end < headerPosition + kChunkHeaderSize ? 0 : end - headerPosition - kChunkHeaderSize);
}

}  // namespace

void RiffChunkWriter::open(const tovcore::File& file, int streamFlags, std::uint32_t frameBytes, bool reserveForRF64) {
  platformStream_ = std::make_unique<tovcore::OPlatformByteStream>(file, streamFlags);
  bufferedStream_ =
      std::make_unique<tovcore::OBufferedByteStream>(*platformStream_, kWriteBufferSize, kWriteBufferAlignment);
  frameBytes_ = frameBytes;
  // "RIFF", a size that says "read to the end of the file" until closing, "WAVE".
  std::array<std::byte, riff_header::kLength> riffHeader{};
  writeLE<std::uint32_t>(riffHeader, riff_header::kId, kIdRIFF);
  writeLE<std::uint32_t>(riffHeader, riff_header::kSize, kUnknownSize);
  writeLE<std::uint32_t>(riffHeader, riff_header::kFormType, kIdWAVE);
  riffSizePosition_ = bufferedStream_->GetPos() + riff_header::kSize;
  writeBytes(riffHeader.data(), static_cast<std::uint32_t>(riffHeader.size()));
  if (reserveForRF64) {
    const Chunk reserve = beginChunk(kIdJUNK);
    reservePosition_ = chunks_.back().headerPosition;
    writeBytes(kReserveText, kReserveSize);
    endChunk(reserve);
  }
}

void RiffChunkWriter::writeBytes(const void* bytes, std::uint32_t count) { bufferedStream_->WriteBlock(bytes, count); }

WrittenChunk& RiffChunkWriter::chunkOf(Chunk handle) {
  // A handle outlives its chunk only past closing, where the file writer refuses before it gets here.
  if (handle.index_ >= chunks_.size()) throw std::logic_error("a chunk of a writer since closed");
  return chunks_[handle.index_];
}

void RiffChunkWriter::writePayloadAt(Chunk chunk, std::uint64_t offset, const void* bytes, std::uint32_t count) {
  const std::uint64_t position = chunkOf(chunk).headerPosition + kChunkHeaderSize + offset;
  if (bufferedStream_->GetPos() != position) bufferedStream_->SetPos(position);
  bufferedStream_->WriteBlock(bytes, count);
}

RiffChunkWriter::Chunk RiffChunkWriter::beginChunk(std::uint32_t id) {
  const std::uint64_t position = bufferedStream_->GetPos();
  // Until it is ended, a chunk is padding of unknown length, which every reader skips to the end of the file:
  // a file left by a crash meanwhile never shows its payload as chunks. Only the sample data says what it is.
  if (id != 0) writeHeader(*bufferedStream_, id == kIdData ? kIdData : kIdJUNK, kUnknownSize);
  chunks_.push_back({id, position, std::nullopt});
  return Chunk(chunks_.size() - 1);
}

void RiffChunkWriter::endChunk(Chunk handle) {
  WrittenChunk& chunk = chunkOf(handle);
  const std::uint64_t end = bufferedStream_->GetPos();
  // A block copied whole carries its own header; only its length decides the pad byte.
  const std::uint64_t headerSize = chunk.id == 0 ? 0 : kChunkHeaderSize;
  // An end inside the chunk's own header would wrap the size to nearly 2^64.
  const std::uint64_t size = end < chunk.headerPosition + headerSize ? 0 : end - chunk.headerPosition - headerSize;
  if (chunk.id == kIdData) dataPayloadSize_ = size;
  if (chunk.id != 0) {
    writeHeaderAt(*bufferedStream_, chunk.headerPosition, chunk.id, clampedSize(size));
    bufferedStream_->SetPos(end);
  }
  if (size % 2 != 0) {
    const std::byte pad{0};
    bufferedStream_->WriteBlock(&pad, 1);
  }
  chunk.end = end;
}

void RiffChunkWriter::closeWriter(std::uint64_t sampleCount) {
  // Every field is reset on the way out, also when a fix-up throws.
  struct ResetOnExit {
    RiffChunkWriter& writer;
    ~ResetOnExit() { writer = RiffChunkWriter{}; }
  } reset{*this};
  if (!bufferedStream_) return;
  // The buffered stream's destructor cannot report a failure to hand on its last bytes; flushing first lets
  // the caller hear of it. The sizes are fixed up either way, to describe what did reach the file.
  std::exception_ptr failure;
  try {
    bufferedStream_->Flush();
    // A platform stream that writes behind reports a failed write by its next call: asking its length here
    // hears of it before the fix-ups, so that they still run and describe what reached the file.
    if (platformStream_) platformStream_->Length();
  } catch (...) {
    failure = std::current_exception();
  }
  bufferedStream_.reset();
  if (platformStream_) {
    const bool lost = failed_ || failure != nullptr;
    // A chunk closed before it was ended (a file abandoned) is settled like one a failed write cut short.
    const bool leftOpen = !chunks_.empty() && !chunks_.back().end && chunks_.back().id != kIdData;
    const std::uint64_t length = platformStream_->Length();
    applySizeFixups(sampleCount, lost || leftOpen ? settleChunks(length) : length);
  }
  if (failure) std::rethrow_exception(failure);
  if (failed_) throw std::runtime_error("an earlier write to the file failed");
}

// After a write that failed, the file holds its chunks whole up to some point, then perhaps part of one. The
// headers (ids and sizes) are written again straight to the file, and the chunk cut short keeps what reached
// it: a data chunk the samples there, any other chunk (its payload would read as garbled metadata) becomes
// padding. Returns where the chunks the sizes describe end.
std::uint64_t RiffChunkWriter::settleChunks(std::uint64_t length) {
  for (WrittenChunk& chunk : chunks_) {
    if (!chunk.end || *chunk.end > length) return settleCutChunk(chunk, length);
    // A header patched in the buffer may not have reached the file.
    if (chunk.id != 0) {
      writeHeaderAt(*platformStream_, chunk.headerPosition, chunk.id, wholeChunkSize(chunk.headerPosition, *chunk.end));
    }
  }
  return length;
}

std::uint64_t RiffChunkWriter::settleCutChunk(WrittenChunk& chunk, std::uint64_t length) {
  tovcore::OPlatformByteStream& out = *platformStream_;
  const std::uint64_t payload = chunk.headerPosition + kChunkHeaderSize;
  if (length < payload) return chunk.headerPosition;  // not even its header is there
  const std::uint64_t reached = (chunk.end ? std::min(*chunk.end, length) : length) - payload;
  if (chunk.id == kIdData) {
    writeU32At(out, chunk.headerPosition + chunk_header::kSize, clampedSize(reached));
    dataPayloadSize_ = reached;
    dataCut_ = true;
    chunk.end = payload + reached;
  } else {
    const std::uint64_t padding = reached & ~std::uint64_t{1};  // even: no pad byte is needed past the end
    writeHeaderAt(out, chunk.headerPosition, kIdJUNK, clampedSize(padding));
    chunk = {kIdJUNK, chunk.headerPosition, payload + padding};
  }
  return *chunk.end;
}

void RiffChunkWriter::applySizeFixups(std::uint64_t sampleCount, std::uint64_t end) {
  tovcore::OPlatformByteStream& out = *platformStream_;
  // The RIFF size counts what follows its own field.
  constexpr std::uint64_t kBeforeRiffSize = riff_header::kSize + sizeof(std::uint32_t);
  const std::uint64_t riffSize = end < kBeforeRiffSize ? end : end - kBeforeRiffSize;
  writeU32At(out, riffSizePosition_, clampedSize(riffSize));
  if (!reservePosition_) return;
  if (riffSize < k4GiB && dataPayloadSize_ < k4GiB) return;  // stays RIFF and keeps its "JUNK" reserve

  if (dataCut_ && frameBytes_ != 0) sampleCount = dataPayloadSize_ / frameBytes_;
  writeU32At(out, riff_header::kId, kIdRF64);
  // The whole chunk in one block: its header, then the payload without a table.
  std::array<std::byte, kChunkHeaderSize + ds64_chunk::kPayloadWithoutTable> ds64{};
  const std::span<std::byte> payload = std::span(ds64).subspan(kChunkHeaderSize);
  writeLE<std::uint32_t>(ds64, chunk_header::kId, kIdDs64);
  writeLE<std::uint32_t>(ds64, chunk_header::kSize, ds64_chunk::kPayloadWithoutTable);
  writeLE<std::uint64_t>(payload, ds64_chunk::kRiffSize, riffSize);
  writeLE<std::uint64_t>(payload, ds64_chunk::kDataSize, dataPayloadSize_);
  writeLE<std::uint64_t>(payload, ds64_chunk::kSampleCount, sampleCount);
  writeLE<std::uint32_t>(payload, ds64_chunk::kTableLength, 0);
  out.SetPos(*reservePosition_);
  out.WriteBlock(ds64.data(), static_cast<std::uint32_t>(ds64.size()));
  // In an RF64 file the data chunk's size lives in "ds64"; its own field says so, whatever its size.
  for (const WrittenChunk& chunk : chunks_) {
    if (chunk.id == kIdData) writeU32At(out, chunk.headerPosition + chunk_header::kSize, kUnknownSize);
  }
}

}  // namespace varn
