#include <limits>
#include <memory>
#include <optional>

#include "convert/ToFloat.h"
#include "plugin/VarnWavInterface.h"

namespace varn {

namespace {

// One readSamples call converts less than 4 GiB; the converters count frames in 32 bits.
constexpr std::uint64_t kLargestConvertedRead = std::uint64_t{1} << 32;

// frames × bytes per sample × channels, or none when a factor is negative or the product leaves 64 bits.
std::optional<std::uint64_t> frameBytes(std::int64_t frames, std::int64_t bytesPerSample, std::int64_t channels) {
  if (frames < 0 || bytesPerSample < 0 || channels < 0) return std::nullopt;
  const auto f = static_cast<std::uint64_t>(frames);
  const auto frameSize = static_cast<std::uint64_t>(bytesPerSample) * static_cast<std::uint64_t>(channels);
  constexpr std::uint64_t kMost = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
  if (frameSize != 0 && f > kMost / frameSize) return std::nullopt;
  return f * frameSize;
}

// The range must lie inside the sample data before anything is allocated for it.
bool insideSampleData(const WaveFileReader& file, std::uint64_t offset, std::uint64_t count) {
  return offset <= file.totalDataSize() && count <= file.totalDataSize() - offset;
}

}  // namespace

std::int32_t VarnWavInterface::readSamples(WaveFileWrapper* handle, varnapi::ReadSamplesRequest* request) {
  if (handle->reader() == nullptr) return kResultFailed;  // a file being written is read by no one
  WaveFileReader& file = *handle->reader();
  const std::int64_t bytesPerSample = file.bytesPerSample();
  const std::int64_t channels = file.channelCount();
  const std::int64_t firstFrame = request->getFirstFrame();
  const std::int64_t frameCount = request->getFrameCount();
  const std::int64_t convertedFrames = request->getFrameCount();

  // The buffer is sized by the first answer; a host that answers differently the second time is refused.
  if (convertedFrames != frameCount) return kResultFailed;
  const std::optional<std::uint64_t> count = frameBytes(frameCount, bytesPerSample, channels);
  if (!count || *count >= kLargestConvertedRead) return kResultFailed;
  // An empty range reads nothing, wherever it starts.
  std::uint64_t offset = 0;
  if (*count != 0) {
    const std::optional<std::uint64_t> start = frameBytes(firstFrame, bytesPerSample, channels);
    if (!start || !insideSampleData(file, *start, *count)) return kResultFailed;
    offset = *start;
  }

  const auto buffer = std::make_unique_for_overwrite<std::byte[]>(*count);
  if (!file.readSampleBytes(offset, static_cast<std::int64_t>(*count), buffer.get())) return kResultFailed;
  const ToFloatConverter convert = toFloatConverter(handle->sampleType);
  if (convert == nullptr) return kResultFailed;

  const auto frames = static_cast<std::uint32_t>(convertedFrames);
  const auto stride = static_cast<std::int32_t>(channels);
  for (std::int32_t c = 0; c < stride; ++c) {
    float* destination = request->getChannelBuffer(static_cast<std::uint32_t>(c));
    if (destination != nullptr) convert(buffer.get() + c * bytesPerSample, destination, frames, stride);
  }
  return kResultOk;
}

std::int32_t VarnWavInterface::readStoredSamples(WaveFileWrapper* handle, std::uint64_t byteOffset,
                                                 std::int64_t byteCount, void* destination) {
  if (!varnapi::exchangesStoredBytes(handle->flags)) return kResultNotSupported;
  if (handle->reader() == nullptr) return kResultFailed;
  return resultCodeOf(handle->reader()->readSampleBytes(byteOffset, byteCount, destination));
}

}  // namespace varn
