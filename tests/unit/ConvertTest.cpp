/*
 * Holds the sample converters to exact results in both directions, and the interleaving of items
 * that are stored unconverted to an exact byte layout. Tables of single samples fix the scale,
 * rounding and limits of each type. Tests over blocks then check that the same results land in the
 * right frame and channel for several frame and channel counts, since the loops differ by count.
 * Expected bytes are put together here, apart from the converters, and guard bytes around a block
 * show a store outside it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "convert/FromFloat.h"
#include "convert/Interleave.h"
#include "convert/ToFloat.h"
#include "wave/SampleTypes.h"

namespace varn {
namespace {

constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
// Fills destinations before a call, so that a byte the converter wrote can be told from one it
// left alone.
constexpr std::byte kUntouched{0xAB};

// Little-endian bytes of one item, assembled here byte by byte so that the fixture does not share the
// converters' own load and store.
template <typename T>
std::vector<std::byte> le(T value) {
  using Bits = std::conditional_t<sizeof(T) == 8, std::uint64_t, std::uint32_t>;
  // The item's bit pattern is taken, not its numeric value, so floats come out in their IEEE form:
  // 1.0f is 0x3F800000 and gives 00 00 80 3F. The item must be 4 or 8 bytes wide, as the cast
  // needs equal sizes.
  const Bits bits = std::bit_cast<Bits>(value);
  std::vector<std::byte> bytes;
  for (std::size_t i = 0; i < sizeof(T); ++i) bytes.push_back(static_cast<std::byte>((bits >> (8 * i)) & 0xFF));
  return bytes;
}

// The lookup's result is used unchecked, so the type must be one that findSampleType knows.
std::uint32_t itemBytes(std::int32_t type) { return findSampleType(type)->bytesPerSample; }

// Runs the to-float converter of type over one channel of frames interleaved with stride items per frame,
// starting one byte into the buffer so that no item is aligned.
std::vector<float> toFloat(std::int32_t type, const std::vector<std::byte>& interleaved, std::uint32_t frames,
                           std::int32_t stride, std::uint32_t channel) {
  const ToFloatConverter convert = toFloatConverter(type);
  // A fatal assertion cannot be used in a function that returns a value, so a missing converter is
  // reported here and the call below is skipped; the result then holds zeros.
  EXPECT_NE(convert, nullptr) << type;
  std::vector<std::byte> shifted(1, kUntouched);
  shifted.insert(shifted.end(), interleaved.begin(), interleaved.end());
  std::vector<float> out(frames);
  // The converter gets the address of the channel's first item and steps by whole frames from
  // there. Channel 1 of 8-byte items starts at byte 1 + 8 = 9 of the shifted buffer.
  if (convert != nullptr) convert(shifted.data() + 1 + channel * itemBytes(type), out.data(), frames, stride);
  return out;
}

// One stored item, as little-endian bytes, and the float it must become.
struct ToFloatCase {
  std::string label;
  std::int32_t type;
  std::vector<std::byte> stored;
  float expected;
};

// Integers are divided by 2^31 or 2^63, the scaled floats by 2^15 or 2^23, and doubles are only
// narrowed. A float has 24 significant bits, so the largest 32-bit integer, 2^31 - 1, rounds up to
// 2^31 and gives 1.0, while 0x7FFFFF80 fits exactly and stays below it. Float types are not
// clamped: 65536 over 32768 is 2.0.
TEST(ConvertToFloat, ConvertsEachTypeByItsScale) {
  // clang-format off
  const std::vector<ToFloatCase> cases = {
      {"s32 half", kSInt32, le<std::int32_t>(0x40000000), 0.5f},
      {"s32 negative half", kSInt32, le<std::int32_t>(-0x40000000), -0.5f},
      {"s32 minimum", kSInt32, le<std::int32_t>(INT32_MIN), -1.0f},
      {"s32 maximum rounds to 1.0", kSInt32, le<std::int32_t>(INT32_MAX), 1.0f},
      {"s32 largest below 1.0", kSInt32, le<std::int32_t>(0x7FFFFF80), 0x0.ffffffp0f},
      {"s32 one step", kSInt32, le<std::int32_t>(1), 0x1p-31f},
      {"s32 minus one step", kSInt32, le<std::int32_t>(-1), -0x1p-31f},
      {"16.8 half", kFloat3232768, le(16384.0f), 0.5f},
      {"16.8 beyond full scale", kFloat3232768, le(65536.0f), 2.0f},
      {"16.8 negative full scale", kFloat3232768, le(-32768.0f), -1.0f},
      {"16.8 one step", kFloat3232768, le(1.0f), 0x1p-15f},
      {"24.0 negative full scale", kFloat328388608, le(-8388608.0f), -1.0f},
      {"24.0 beyond full scale", kFloat328388608, le(33554432.0f), 4.0f},
      {"24.0 one step", kFloat328388608, le(1.0f), 0x1p-23f},
      {"f64 exact", kFloat64, le(-0.25), -0.25f},
      {"f64 rounds to nearest", kFloat64, le(1.0 / 3.0), static_cast<float>(1.0 / 3.0)},
      {"f64 beyond float range", kFloat64, le(1e300), kInf},
      {"f64 beyond float range negative", kFloat64, le(-1e300), -kInf},
      {"s64 half", kSInt64, le<std::int64_t>(0x4000000000000000), 0.5f},
      {"s64 negative half", kSInt64, le<std::int64_t>(-0x4000000000000000), -0.5f},
      {"s64 minimum", kSInt64, le<std::int64_t>(INT64_MIN), -1.0f},
      {"s64 maximum", kSInt64, le<std::int64_t>(INT64_MAX), 1.0f},
      {"s64 one step", kSInt64, le<std::int64_t>(1), 0x1p-63f},
      // Rounded to double first (to 2^62 + 2^38), which then ties to 0.5; rounding straight to float would
      // give the next float up.
      {"s64 rounds through double", kSInt64, le<std::int64_t>(0x4000004000000001), 0.5f},
  };
  // clang-format on
  for (const ToFloatCase& c : cases) {
    const std::vector<float> out = toFloat(c.type, c.stored, 1, 1, 0);
    // Compared for exact equality, without a tolerance, so a change of rounding in a converter
    // shows.
    EXPECT_EQ(out[0], c.expected) << c.label;
  }
}

// Apart from the table, because a NaN is not equal to itself and the comparison there would fail.
TEST(ConvertToFloat, NaNStaysNaN) {
  EXPECT_TRUE(std::isnan(toFloat(kFloat64, le(std::numeric_limits<double>::quiet_NaN()), 1, 1, 0)[0]));
  EXPECT_TRUE(std::isnan(toFloat(kFloat3232768, le(kNaN), 1, 1, 0)[0]));
}

// Frame f of channel c holds the value f * 8 + c, so a sample taken from the wrong channel or frame shows.
template <typename T>
std::vector<std::byte> numberedFrames(std::uint32_t frames, std::uint32_t channels) {
  std::vector<std::byte> bytes;
  for (std::uint32_t f = 0; f < frames; ++f) {
    for (std::uint32_t c = 0; c < channels; ++c) {
      // The factor 8 keeps the numbers distinct for up to 8 channels: frame 2 of channel 3 holds
      // 19, which no other place holds. The values stay small enough for a float to hold them
      // exactly.
      const std::vector<std::byte> item = le(static_cast<T>(f * 8 + c));
      bytes.insert(bytes.end(), item.begin(), item.end());
    }
  }
  return bytes;
}

TEST(ConvertToFloat, TakesOneChannelOfInterleavedFrames) {
  // 37 frames cover whole blocks of the loop and a remainder; strides 1 and 2 have loops of their own.
  const std::uint32_t frames = 37;
  for (const std::uint32_t channels : {1u, 2u, 3u, 6u}) {
    for (std::uint32_t channel = 0; channel < channels; ++channel) {
      const std::vector<float> out = toFloat(kFloat3232768, numberedFrames<float>(frames, channels), frames,
                                             static_cast<std::int32_t>(channels), channel);
      for (std::uint32_t f = 0; f < frames; ++f) {
        // Dividing by a power of two is exact here, so equality is the right test.
        ASSERT_EQ(out[f], static_cast<float>(f * 8 + channel) / 32768.0f)
            << channels << " channels, channel " << channel << ", frame " << f;
      }
    }
  }
  // The same check for 8-byte items, on the second channel of stereo, where an offset or step
  // counted for 4-byte items would take the wrong bytes.
  const std::vector<float> wide = toFloat(kSInt64, numberedFrames<std::int64_t>(frames, 2), frames, 2, 1);
  for (std::uint32_t f = 0; f < frames; ++f) ASSERT_EQ(wide[f], static_cast<float>(f * 8 + 1) * 0x1p-63f) << f;
}

TEST(ConvertToFloat, ZeroFramesWriteNothing) {
  for (const std::int32_t type : {kSInt32, kFloat3232768, kFloat328388608, kFloat64, kSInt64}) {
    // Eight bytes are enough for one item of the widest type, so a converter that ignored the zero
    // count would still read within the buffer and then show by changing the 7.0.
    const std::vector<std::byte> stored(8, std::byte{0x11});
    float destination = 7.0f;
    toFloatConverter(type)(stored.data(), &destination, 0, 1);
    EXPECT_EQ(destination, 7.0f) << type;
  }
}

// Both lookups answer a type without a converter with null, including negative numbers, so a
// caller must test the pointer before calling through it.
TEST(Convert, StoredTypesHaveNoConverter) {
  for (const std::int32_t type : {0, 1, 20, 30, 40, 50, 4, 62, -1}) {
    EXPECT_EQ(toFloatConverter(type), nullptr) << type;
    EXPECT_EQ(fromFloatConverter(type), nullptr) << type;
  }
}

// Runs the from-float converter of type over one mono sample, written one byte into an otherwise untouched
// buffer, and returns the item.
std::vector<std::byte> fromFloatItem(std::int32_t type, float sample) {
  const FromFloatConverter convert = fromFloatConverter(type);
  EXPECT_NE(convert, nullptr) << type;
  // One byte goes before the item so that the store is unaligned; it is cut off again on return.
  std::vector<std::byte> frame(1 + itemBytes(type), kUntouched);
  // The converters take an array with one pointer per channel, here a single pointer to a single
  // sample.
  const void* sources[] = {&sample};
  if (convert != nullptr) convert(sources, frame.data() + 1, 1, 1);
  return {frame.begin() + 1, frame.end()};
}

// Distinct contents for each channel of a test block: channel c, frame f.
float channelSample(std::uint32_t c, std::uint32_t f) {
  // Within a frame neighbouring channels differ by 1/8, so swapped channels show. Over the frames
  // and channels used here the values run from -0.75 to 0.3125, clear of the clamping at full
  // scale, which would make different samples equal.
  return static_cast<float>(f) / 64.0f - 0.25f - static_cast<float>(c) / 8.0f;
}

// The expected item is kept as bytes, so the comparison covers the exact bit pattern, also for
// infinities.
struct FromFloatCase {
  std::string label;
  std::int32_t type;
  float sample;
  std::vector<std::byte> expected;
};

// Integers are scaled, cut toward zero and clamped, and NaN becomes 0: at 32 bits, -1.5 steps give
// -1, not -2. The upper limit at 64 bits is 9223372036854774784, which is 2^63 - 1024, the largest
// double below 2^63; 2^63 itself would not fit the integer. The float types are scaled without a
// limit, so -4.0 becomes -131072 in the type scaled by 32768.
TEST(ConvertFromFloat, ConvertsEachTypeByItsScale) {
  // clang-format off
  const std::vector<FromFloatCase> cases = {
      {"s32 full scale", kSInt32, 1.0f, le<std::int32_t>(INT32_MAX)},
      {"s32 negative full scale", kSInt32, -1.0f, le<std::int32_t>(INT32_MIN)},
      {"s32 half", kSInt32, 0.5f, le<std::int32_t>(1073741824)},
      {"s32 truncates toward zero", kSInt32, -0.99999988079071044921875f, le<std::int32_t>(-2147483392)},
      {"s32 largest below 1.0", kSInt32, 0x0.ffffffp0f, le<std::int32_t>(0x7FFFFF80)},
      {"s32 below one step, positive", kSInt32, 0x1.8p-32f, le<std::int32_t>(0)},
      {"s32 below one step, negative", kSInt32, -0x1.8p-32f, le<std::int32_t>(0)},
      {"s32 above one step, negative", kSInt32, -0x1.8p-31f, le<std::int32_t>(-1)},
      {"s32 clamps above", kSInt32, 2.0f, le<std::int32_t>(INT32_MAX)},
      {"s32 clamps below", kSInt32, -2.0f, le<std::int32_t>(INT32_MIN)},
      {"s32 infinity", kSInt32, kInf, le<std::int32_t>(INT32_MAX)},
      {"s32 negative infinity", kSInt32, -kInf, le<std::int32_t>(INT32_MIN)},
      {"s32 NaN", kSInt32, kNaN, le<std::int32_t>(0)},
      {"s64 full scale", kSInt64, 1.0f, le<std::int64_t>(9223372036854774784)},
      {"s64 negative full scale", kSInt64, -1.0f, le<std::int64_t>(INT64_MIN)},
      {"s64 half", kSInt64, 0.5f, le<std::int64_t>(0x4000000000000000)},
      {"s64 truncates toward zero", kSInt64, -0x1.8p-63f, le<std::int64_t>(-1)},
      {"s64 below one step", kSInt64, -0x1p-64f, le<std::int64_t>(0)},
      {"s64 clamps above", kSInt64, 3.0f, le<std::int64_t>(9223372036854774784)},
      {"s64 infinity", kSInt64, kInf, le<std::int64_t>(9223372036854774784)},
      {"s64 negative infinity", kSInt64, -kInf, le<std::int64_t>(INT64_MIN)},
      {"s64 NaN", kSInt64, kNaN, le<std::int64_t>(0)},
      {"16.8 scales", kFloat3232768, 1.5f, le(49152.0f)},
      {"16.8 has no limit", kFloat3232768, -4.0f, le(-131072.0f)},
      {"16.8 infinity", kFloat3232768, kInf, le(kInf)},
      {"24.0 scales", kFloat328388608, 1.0f, le(8388608.0f)},
      {"24.0 has no limit", kFloat328388608, -2.0f, le(-16777216.0f)},
      {"24.0 one step", kFloat328388608, 0x1p-23f, le(1.0f)},
      {"f64 widens exactly", kFloat64, 0.1f, le(static_cast<double>(0.1f))},
      {"f64 keeps range", kFloat64, -3.5f, le(-3.5)},
  };
  // clang-format on
  for (const FromFloatCase& c : cases) EXPECT_EQ(fromFloatItem(c.type, c.sample), c.expected) << c.label;
}

TEST(ConvertFromFloat, PutsEveryChannelInItsPlaceInEachFrame) {
  // 16 frames are one whole block of the mono and stereo loops, 37 whole blocks and a remainder; 3 and 5
  // channels take the loop with a run-time count. A guard byte on each side catches a store past the block.
  for (const std::int32_t type : {kSInt32, kFloat3232768, kFloat64, kSInt64}) {
    const std::uint32_t bytes = itemBytes(type);
    for (const std::uint32_t frames : {1u, 16u, 37u}) {
      for (const std::uint32_t channels : {1u, 2u, 3u, 5u}) {
        std::vector<std::vector<float>> samples(channels, std::vector<float>(frames));
        std::vector<const void*> sources;
        for (std::uint32_t c = 0; c < channels; ++c) {
          for (std::uint32_t f = 0; f < frames; ++f) samples[c][f] = channelSample(c, f);
          sources.push_back(samples[c].data());
        }
        // The 2 extra bytes are the guards, one at each end; the frames start at byte 1.
        std::vector<std::byte> block(2 + frames * channels * bytes, kUntouched);
        fromFloatConverter(type)(sources.data(), block.data() + 1, frames, static_cast<std::int32_t>(channels));
        const std::string where = "type " + std::to_string(type) + ", " + std::to_string(frames) + " frames of " +
                                  std::to_string(channels) + " channels";
        EXPECT_EQ(block.front(), kUntouched) << where;
        EXPECT_EQ(block.back(), kUntouched) << where;
        for (std::uint32_t f = 0; f < frames; ++f) {
          for (std::uint32_t c = 0; c < channels; ++c) {
            const auto item = block.begin() + 1 + (f * channels + c) * bytes;
            // The expected item comes from converting the same sample alone, so this test checks
            // placement and agreement between the loops, while the table above checks the values.
            // With 3 channels of 4-byte items, frame 2 of channel 1 starts at 1 + (2 * 3 + 1) * 4
            // = 29.
            ASSERT_EQ(std::vector<std::byte>(item, item + bytes), fromFloatItem(type, samples[c][f]))
                << where << ", frame " << f << ", channel " << c;
          }
        }
      }
    }
  }
}

TEST(ConvertFromFloat, ZeroFramesOrNoChannelWriteNothing) {
  for (const std::int32_t type : {kSInt32, kFloat3232768, kFloat328388608, kFloat64, kSInt64}) {
    const float sample = 0.5f;
    const void* sources[] = {&sample};
    // Each pair has one count that leaves nothing to do. A channel count of -1 must be treated as
    // none, not turned into a huge unsigned number.
    for (const auto& [frames, channels] : {std::pair{0u, 1}, std::pair{1u, 0}, std::pair{1u, -1}}) {
      std::vector<std::byte> destination(8, kUntouched);
      fromFloatConverter(type)(sources, destination.data(), frames, channels);
      EXPECT_EQ(destination, std::vector<std::byte>(8, kUntouched)) << type << ", " << channels << " channels";
    }
  }
}

// The 32-bit integer rule runs in single precision: it must give what the rule in double gives, for floats of
// every exponent and sign, the limits, infinities and NaNs (one bit pattern in 4099, and the neighbours of the
// limits).
TEST(ConvertFromFloat, SInt32InSinglePrecisionIsTheRuleInDouble) {
  std::vector<float> samples;
  // The counter has 64 bits because a 32-bit one would wrap and never pass the limit. The odd step
  // makes the lowest mantissa bits vary too; the loop gives about a million samples.
  for (std::uint64_t bits = 0; bits <= 0xFFFFFFFFu; bits += 4099) {
    samples.push_back(std::bit_cast<float>(static_cast<std::uint32_t>(bits)));
  }
  for (const float limit : {1.0f, -1.0f, 0x1p-31f, -0x1p-31f}) {
    float below = limit;
    float above = limit;
    // Each step moves on from the float before it, so every limit gets its four nearest neighbours
    // on both sides. These are where clamping or cutting to zero sets in, and the coarse step
    // above could miss them.
    for (int i = 0; i < 4; ++i) {
      samples.push_back(below = std::nextafter(below, -kInf));
      samples.push_back(above = std::nextafter(above, kInf));
    }
    samples.push_back(limit);
  }
  for (const float special : {kInf, -kInf, kNaN, -kNaN, 0.0f, -0.0f}) samples.push_back(special);
  std::vector<std::byte> block(samples.size() * 4);
  const void* sources[] = {samples.data()};
  // All samples go through one call as a mono block, so nearly all of them take the converter's
  // block loop, if it has one, rather than its handling of a remainder.
  fromFloatConverter(kSInt32)(sources, block.data(), static_cast<std::uint32_t>(samples.size()), 1);
  for (std::size_t i = 0; i < samples.size(); ++i) {
    const float x = samples[i];
    // Exact, since scaling by a power of two changes only the exponent and a double holds every
    // float.
    const double d = static_cast<double>(x) * 2147483648.0;
    // NaN is tested first: it fails both limit comparisons and would reach the cast, which is
    // undefined for it. The limits come before the cast for the same reason. A sample of 1.0 gives
    // 2147483648 and is clamped, while the float just below gives 2147483520 and is cast.
    const std::int32_t expected = d != d              ? 0
                                  : d > 2147483647.0  ? INT32_MAX
                                  : d < -2147483648.0 ? INT32_MIN
                                                      : static_cast<std::int32_t>(d);
    ASSERT_EQ(std::vector<std::byte>(block.begin() + static_cast<std::ptrdiff_t>(i * 4),
                                     block.begin() + static_cast<std::ptrdiff_t>(i * 4 + 4)),
              le<std::int32_t>(expected))
        << std::hexfloat << x;
  }
}

// Samples that every converted type holds exactly: multiples of 2^-31 within full scale (and beyond it for
// the float types).
TEST(Convert, RoundTripsThroughEveryType) {
  // The nonzero samples are at least 2^-8 in size, so the last of their 24 bits is worth 2^-31 or
  // more and survives the 32-bit integer. 1.0 is clamped on the way in but rounds back to 1.0, and
  // -0.0 may return as 0.0, which compares equal.
  std::vector<float> samples = {0.0f, -0.0f, 0.5f, -0.5f, -1.0f, 1.0f, 0.123456789f, -0.75f, 0x1p-8f, -0x1.fffffep-1f};
  for (int i = 0; i < 61; ++i) samples.push_back(static_cast<float>(i - 30) / 31.0f);
  const auto frames = static_cast<std::uint32_t>(samples.size());
  for (const std::int32_t type : {kSInt32, kFloat3232768, kFloat328388608, kFloat64, kSInt64}) {
    for (const std::int32_t stride : {1, 2, 5}) {
      // Every channel holds the samples, each channel starting at another one.
      std::vector<std::vector<float>> channels(static_cast<std::size_t>(stride));
      std::vector<const void*> sources;
      for (std::size_t c = 0; c < channels.size(); ++c) {
        channels[c] = samples;
        // Channel c starts at sample c, so the channels hold the same values in different frames
        // and a mix-up between them shows.
        std::rotate(channels[c].begin(), channels[c].begin() + static_cast<std::ptrdiff_t>(c), channels[c].end());
        sources.push_back(channels[c].data());
      }
      std::vector<std::byte> block(frames * static_cast<std::size_t>(stride) * itemBytes(type));
      fromFloatConverter(type)(sources.data(), block.data(), frames, stride);
      for (std::size_t c = 0; c < channels.size(); ++c) {
        std::vector<float> back(frames);
        // Reads one channel back out of the shared block, starting at its item in the first frame
        // and stepping by the stride, so both directions must agree on the layout as well as on
        // the scale.
        toFloatConverter(type)(block.data() + c * itemBytes(type), back.data(), frames, stride);
        for (std::uint32_t f = 0; f < frames; ++f) {
          ASSERT_EQ(back[f], channels[c][f])
              << "type " << type << " stride " << stride << " channel " << c << " frame " << f;
        }
      }
    }
  }
}

TEST(InterleaveStored, PlacesEachItemUnchangedInItsChannel) {
  // 1, 2 and 16 frames leave the wide moves of 3-byte stereo items no room before the last item, 17 and 37
  // whole blocks and a remainder; mono is one copy, stereo has loops of its own, 3 and 5 channels take the
  // loop with a run-time count. One guard byte on each side of the block catches a move past the first or last
  // frame.
  for (const std::uint32_t frames : {1u, 2u, 16u, 17u, 37u}) {
    for (const std::uint32_t bytes : {1u, 2u, 3u, 4u, 8u}) {
      for (const std::uint32_t channels : {1u, 2u, 3u, 5u}) {
        std::vector<std::vector<std::byte>> items(channels, std::vector<std::byte>(frames * bytes));
        std::vector<const void*> sources;
        for (std::uint32_t c = 0; c < channels; ++c) {
          // Cut to a byte, the pattern repeats within a channel only after 256 bytes, and at the
          // same offset the channels differ. Channel 0 begins 1, 8, 15 and channel 1 begins 32,
          // 39, 46, so a swapped channel, item or byte shows.
          for (std::size_t i = 0; i < items[c].size(); ++i) items[c][i] = static_cast<std::byte>(i * 7 + c * 31 + 1);
          sources.push_back(items[c].data());
        }
        std::vector<std::byte> block(2 + frames * channels * bytes, kUntouched);
        interleaveStored(sources.data(), block.data() + 1, frames, static_cast<std::int32_t>(channels), bytes);
        const std::string where = std::to_string(bytes) + "-byte items, " + std::to_string(frames) + " frames of " +
                                  std::to_string(channels) + " channels";
        EXPECT_EQ(block.front(), kUntouched) << where;
        EXPECT_EQ(block.back(), kUntouched) << where;
        for (std::uint32_t f = 0; f < frames; ++f) {
          for (std::uint32_t c = 0; c < channels; ++c) {
            for (std::uint32_t b = 0; b < bytes; ++b) {
              // Compared byte by byte, as items may be 3 bytes wide and have no type of their own.
              // For 3-byte stereo items, frame 1 of channel 1 starts at 1 + (1 * 2 + 1) * 3 = 10.
              ASSERT_EQ(block[1 + (f * channels + c) * bytes + b], items[c][f * bytes + b])
                  << where << ", frame " << f << ", item " << c;
            }
          }
        }
      }
    }
  }
}

TEST(InterleaveStored, ZeroFramesOrNoChannelCopyNothing) {
  const std::vector<std::byte> source(16, std::byte{0x11});
  // Three pointers, for the largest channel count tried below.
  const void* sources[] = {source.data(), source.data(), source.data()};
  for (const std::uint32_t bytes : {1u, 2u, 3u, 4u, 8u}) {
    // No frames are tried with one, two and three channels because each of these takes a different
    // loop.
    for (const auto& [frames, channels] : {std::pair{0u, 1}, std::pair{0u, 2}, std::pair{0u, 3}, std::pair{1u, 0}}) {
      std::vector<std::byte> block(16, kUntouched);
      interleaveStored(sources, block.data(), frames, channels, bytes);
      EXPECT_EQ(block, std::vector<std::byte>(16, kUntouched)) << bytes << "-byte items, " << channels << " channels";
    }
  }
}

// Item sizes other than 1, 2, 3, 4 and 8 leave the destination as it was, with no error returned.
TEST(InterleaveStored, OtherItemSizesCopyNothing) {
  const std::vector<std::byte> source(40, std::byte{0x11});
  const void* sources[] = {source.data()};
  for (const std::uint32_t bytes : {0u, 5u, 6u, 16u}) {
    // Two items of the largest size tried take 32 bytes, so a copy made by mistake would stay
    // within the 40 and show as changed bytes.
    std::vector<std::byte> block(40, kUntouched);
    interleaveStored(sources, block.data(), 2, 1, bytes);
    EXPECT_EQ(block, std::vector<std::byte>(40, kUntouched)) << bytes;
  }
}

}  // namespace
}  // namespace varn
