// Selector 18: one block of frames, one buffer per host channel, into the file in file channel order.
#include <cstddef>
#include <memory>
#include <new>

#include "convert/FromFloat.h"
#include "convert/Interleave.h"
#include "plugin/VarnWavInterface.h"

namespace varn {

namespace {

constexpr const char* kWriteSamplesGeneralKey =
    "$$$/VarnPlugIns/VarnWav/WriteSamplesGeneral=Error @0 writing samples to the file";
constexpr std::int64_t kMaxBlockBytes = std::int64_t{1} << 31;  // exclusive

// frames × frameBytes when it is below kMaxBlockBytes; frames is the host's value and may be anything.
bool blockBytes(std::int64_t frames, std::int64_t frameBytes, std::int64_t& total) {
  if (frames < 0 || frameBytes < 1 || frames > (kMaxBlockBytes - 1) / frameBytes) return false;
  total = frames * frameBytes;
  return true;
}

// The byte offset of a first frame, or false when no file can hold it (negative, or beyond 64 bits).
bool sampleOffset(std::int64_t firstFrame, std::int64_t frameBytes, std::uint64_t& offset) {
  std::int64_t product = 0;
  if (firstFrame < 0 || __builtin_mul_overflow(firstFrame, frameBytes, &product)) return false;
  offset = static_cast<std::uint64_t>(product);
  return true;
}

}  // namespace

std::int32_t VarnWavInterface::writeSamples(WaveFileWrapper* handle, varnapi::WriteSamplesRequest* request) {
  WaveFileWriter* file = handle->writer();
  const std::int32_t channels = file != nullptr ? file->channelCount() : 0;
  const std::int32_t sampleBytes = file != nullptr ? file->bytesPerSample() : 0;
  const std::int64_t frames = request->getFrameCount();
  const std::int64_t frameBytes = std::int64_t{channels} * sampleBytes;
  std::int64_t total = 0;
  if (channels < 1 || !blockBytes(frames, frameBytes, total)) return kResultBadArgument;

  const FromFloatConverter converter = fromFloatConverter(handle->sampleType);
  const void* block = nullptr;
  std::unique_ptr<std::byte[]> interleaved;
  if (channels == 1 && converter == nullptr) {
    // Already in the file's encoding and nothing to interleave: the host's buffer is the block.
    block = request->getChannelBuffer(0);
    if (block == nullptr) return kResultBadArgument;
  } else {
    interleaved.reset(new (std::nothrow) std::byte[static_cast<std::size_t>(total)]);
    const auto count = static_cast<std::size_t>(channels);
    std::unique_ptr<const void*[]> buffers(new (std::nothrow) const void*[count]);
    if (!interleaved || !buffers) return kResultBadArgument;
    // Every buffer first, in file channel order, so that one pass interleaves all channels of the block.
    for (std::size_t channel = 0; channel < count; ++channel) {
      const std::uint64_t source = channel < handle->channelMap.size() ? handle->channelMap[channel] : channel;
      buffers[channel] = request->getChannelBuffer(static_cast<std::uint32_t>(source));
      if (buffers[channel] == nullptr) return kResultBadArgument;
    }
    const auto frameCount = static_cast<std::uint32_t>(frames);
    if (converter != nullptr) {
      converter(buffers.get(), interleaved.get(), frameCount, channels);
    } else {
      interleaveStored(buffers.get(), interleaved.get(), frameCount, channels, static_cast<std::uint32_t>(sampleBytes));
    }
    block = interleaved.get();
  }

  std::uint64_t offset = 0;
  const WaveResult<> written = sampleOffset(request->getFirstFrame(), frameBytes, offset)
                                   ? file->writeSampleBytes(offset, static_cast<std::int32_t>(total), block)
                                   : WaveResult<>(waveError(kWaveWriteRefused));
  if (written) return kResultOk;
  showLocalized(kWriteSamplesGeneralKey, {tovcore::NumberToUString(written.error().code)});
  reportWaveError(written.error());
  return kResultFailed;
}

}  // namespace varn
