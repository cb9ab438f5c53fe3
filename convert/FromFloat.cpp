/*
 * Joins each stored type's scale rule to the shared interleaving loop, giving one plain function
 * per type that is looked up by sample type.
 */
#include "convert/FromFloat.h"

#include "convert/SampleLoop.h"
#include "convert/SampleScale.h"

namespace varn {

namespace {

template <typename Scale>
void fromFloat(const void* const* sources, std::byte* destination, std::uint32_t frameCount,
               std::int32_t channelCount) {
  using Stored = typename Scale::Stored;
  // No channel check is needed first: interleavingLoop returns before it touches sources when
  // channelCount is below 1.
  interleavingLoop<Stored>(
      frameCount, channelCount, sources, destination,
      [](const void* channel, std::size_t i) { return static_cast<const float*>(channel)[i]; },
      [](float sample) { return Scale::fromFloat(sample); });
}

}  // namespace

FromFloatConverter fromFloatConverter(std::int32_t sampleType) {
  return scale::withScale(
      sampleType, []<typename Scale>() -> FromFloatConverter { return &fromFloat<Scale>; }, nullptr);
}

}  // namespace varn
