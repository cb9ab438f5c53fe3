#include "wave/RiffChunkWriter.h"

#include <array>
#include <exception>
#include <span>

#include "wave/LittleEndian.h"

namespace varn {

namespace {

constexpr std::uint64_t k4GiB = 0x100000000ull;

std::uint32_t clampedSize(std::uint64_t size) {
  return size >= k4GiB ? 0xFFFFFFFFu : static_cast<std::uint32_t>(size);
}

void writeU32(tovcore::OByteStream& out, std::uint32_t value) {
  std::array<std::byte, 4> bytes{};
  writeLE<std::uint32_t>(bytes, 0, value);
  out.WriteBlock(bytes.data(), 4);
}

}  // namespace

std::uint64_t RiffChunkWriter::beginChunk(std::uint32_t id) {
  const std::uint64_t position = bufferedStream->GetPos();
  lastChunkId = id;
  writeU32(*bufferedStream, id);
  writeU32(*bufferedStream, 0);
  return position;
}

void RiffChunkWriter::endChunk(std::uint64_t headerPosition, std::uint64_t endPosition) {
  const std::uint64_t end = endPosition == 0 ? bufferedStream->GetPos() : endPosition;
  // An end inside the chunk's own header would wrap the size to nearly 2^64.
  const std::uint64_t size = end < headerPosition + 8 ? 0 : end - headerPosition - 8;
  if (lastChunkId == kIdData) dataPayloadSize = size;
  bufferedStream->SetPos(headerPosition + 4);
  writeU32(*bufferedStream, clampedSize(size));
  bufferedStream->SetPos(end);
  if (size % 2 != 0) {
    const std::byte pad{0};
    bufferedStream->WriteBlock(&pad, 1);
  }
}

void RiffChunkWriter::closeWriter(std::uint64_t sampleCount) {
  // Every field is reset on the way out, also when a fix-up throws.
  struct ResetOnExit {
    RiffChunkWriter& writer;
    ~ResetOnExit() { writer = RiffChunkWriter{}; }
  } reset{*this};
  if (bufferedStream) {
    // The buffered stream's destructor swallows a failure to hand on its last bytes; flushing first lets the
    // caller hear of it. The sizes are still fixed up, so the header describes whatever did reach the file.
    std::exception_ptr flushFailure;
    try {
      bufferedStream->Flush();
      // A platform stream that writes behind reports a failed write by its next call: asking its length here
      // hears of it before the fix-ups, so that they still run and describe what reached the file.
      if (platformStream) platformStream->Length();
    } catch (...) {
      flushFailure = std::current_exception();
    }
    bufferedStream.reset();
    if (platformStream) applySizeFixups(sampleCount);
    if (flushFailure) std::rethrow_exception(flushFailure);
  }
}

void RiffChunkWriter::applySizeFixups(std::uint64_t sampleCount) {
  tovcore::OPlatformByteStream& out = *platformStream;
  const std::uint64_t length = out.Length();
  const std::uint64_t riffSize = length < 8 ? length : length - 8;
  out.SetPos(riffSizePosition);
  writeU32(out, clampedSize(riffSize));
  if (!reserveWritten) return;
  if (riffSize < k4GiB && dataPayloadSize < k4GiB) return;  // stays RIFF and keeps its "JUNK" reserve

  out.SetPos(0);
  writeU32(out, kIdRF64);
  std::array<std::byte, 36> ds64{};
  writeLE<std::uint32_t>(ds64, 0, kIdDs64);
  writeLE<std::uint32_t>(ds64, 4, 28);
  writeLE<std::uint64_t>(ds64, 8, riffSize);
  writeLE<std::uint64_t>(ds64, 16, dataPayloadSize);
  writeLE<std::uint64_t>(ds64, 24, sampleCount);
  writeLE<std::uint32_t>(ds64, 32, 0);
  out.SetPos(reservePosition);
  out.WriteBlock(ds64.data(), static_cast<std::uint32_t>(ds64.size()));
}

}  // namespace varn
