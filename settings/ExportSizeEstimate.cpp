/*
 * Estimates the byte size of an export from the duration, the channel count, the bytes per sample
 * and the metadata blocks the host describes. The short overload asks the host for the first two
 * and passes them to the long one, which does the arithmetic. Its sums and products go through the
 * saturating helpers, and since their operands are made non-negative first, a total that has
 * reached kMaxSize stays there.
 */
#include "settings/ExportSizeEstimate.h"

#include <limits>

namespace varn {

namespace {

using Size = std::int64_t;

constexpr Size kMaxSize = std::numeric_limits<Size>::max();
// Room for the header, the format chunk and the chunk headers around the sample data.
constexpr Size kHeaderAllowance = 2048;

Size nonNegative(Size value) { return value < 0 ? 0 : value; }

Size saturatingAdd(Size a, Size b) {
  Size sum = 0;
  return __builtin_add_overflow(a, b, &sum) ? kMaxSize : sum;
}

// Needs a ≥ 0, since an overflow is answered with the upper limit. A b beyond the i64 range would
// turn negative in the cast, so it is settled first: 0 times such a b is 0, anything else
// kMaxSize.
Size saturatingMultiply(Size a, std::uint64_t b) {
  Size product = 0;
  if (b > static_cast<std::uint64_t>(kMaxSize)) return a == 0 ? 0 : kMaxSize;
  return __builtin_mul_overflow(a, static_cast<Size>(b), &product) ? kMaxSize : product;
}

Size describedBlockBytes(varnapi::HostAudioFormat& format) {
  Size total = 0;
  const std::int32_t count = format.getMetadataBlockCount();
  for (std::int32_t index = 0; index < count; ++index) {
    char typeText[varnapi::HostAudioFormat::kMetadataTypeTextSize] = {};
    Size size = 0;
    double placement = 0.0;
    // A block the host gives no information for adds nothing, and the loop goes on to the next
    // index.
    if (format.getMetadataBlockInfo(index, typeText, &size, &placement)) {
      total = saturatingAdd(total, nonNegative(size));
    }
  }
  return total;
}

}  // namespace

std::int64_t estimateExportSize(varnapi::HostAudioFormat& format, std::uint32_t bytesPerSample) {
  // Separate statements fix the order of the two queries; as arguments of one call they could run
  // in either order.
  const std::int64_t duration = format.getDuration();
  const std::uint64_t channelCount = format.getChannelCount();
  return estimateExportSize(format, duration, channelCount, bytesPerSample);
}

std::int64_t estimateExportSize(varnapi::HostAudioFormat& format, std::int64_t duration, std::uint64_t channelCount,
                                std::uint32_t bytesPerSample) {
  // Duration 48000, 2 channels and 3 bytes give 288000; without metadata blocks the result is
  // 290048.
  const Size sampleBytes = saturatingMultiply(saturatingMultiply(nonNegative(duration), channelCount), bytesPerSample);
  return saturatingAdd(saturatingAdd(sampleBytes, describedBlockBytes(format)), kHeaderAllowance);
}

}  // namespace varn
