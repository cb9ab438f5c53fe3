/*
 * Turns one channel of interleaved stored items into contiguous floats, through a function built
 * per stored type and looked up by sample type.
 */
#include "convert/ToFloat.h"

#include "convert/SampleLoop.h"
#include "convert/SampleScale.h"

namespace varn {

namespace {

template <typename Scale>
void toFloat(const std::byte* source, float* destination, std::uint32_t frameCount, std::int32_t stride) {
  using Stored = typename Scale::Stored;
  // stridedLoop does not check this: stride 0 would repeat the first item, and a negative one
  // would wrap to a huge offset.
  if (stride < 1) return;
  stridedLoop<Interleaved::kSource, float, sizeof(Stored)>(
      frameCount, stride, [source](std::size_t, std::size_t at) { return loadItem<Stored>(source + at); },
      [](Stored item) { return Scale::toFloat(item); },
      [destination](std::size_t i, std::size_t, float value) { destination[i] = value; });
}

}  // namespace

ToFloatConverter toFloatConverter(std::int32_t sampleType) {
  return scale::withScale(
      sampleType, []<typename Scale>() -> ToFloatConverter { return &toFloat<Scale>; }, nullptr);
}

}  // namespace varn
