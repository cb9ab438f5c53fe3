#include "convert/FromFloat.h"

#include "convert/SampleLoop.h"
#include "convert/SampleScale.h"

namespace varn {

namespace {

template <typename Scale>
void fromFloat(const float* source, std::byte* destination, std::uint32_t frameCount, std::int32_t stride) {
  using Stored = typename Scale::Stored;
  if (stride < 1) return;
  stridedLoop<Interleaved::kDestination, Stored, sizeof(Stored)>(
      frameCount, stride, [source](std::size_t i, std::size_t) { return source[i]; },
      [](float sample) { return Scale::fromFloat(sample); },
      [destination](std::size_t, std::size_t at, Stored value) { storeItem<Stored>(destination + at, value); });
}

}  // namespace

FromFloatConverter fromFloatConverter(std::int32_t sampleType) {
  return scale::withScale(
      sampleType, []<typename Scale>() -> FromFloatConverter { return &fromFloat<Scale>; }, nullptr);
}

}  // namespace varn
