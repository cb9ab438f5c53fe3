/*
 * Checks the host's conversion between stored little-endian samples and floats with full scale at
 * 1.0. Single values with hand-written bytes come first, then rounding, clamping and sweeps over
 * the value ranges, then interleaved buffers, whose items are built and read by appendLE and
 * signedLE. decodeStoredSamples turns a run of items into floats one for one, while encodeChannel
 * picks one channel out of interleaved frames and packs it. Encoder output is filled with a marker
 * before each call, so that skipped or surplus writes can show. The type names are checked at the
 * end.
 */
#include "HostSampleCodec.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace varnhost {
namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
// Fill for output buffers before a call, so that a byte the codec skips or must leave alone can be
// told from a written zero.
constexpr std::byte kUntouched{0xAB};

std::vector<std::byte> bytes(std::initializer_list<int> values) {
  std::vector<std::byte> out;
  for (const int v : values) out.push_back(static_cast<std::byte>(v));
  return out;
}

// Splits the bit pattern low byte first, whatever the byte order of the machine: 0.3f is
// 0x3E99999A and gives 9A 99 99 3E.
std::vector<std::byte> floatBytes(float value) {
  const auto bits = std::bit_cast<std::uint32_t>(value);
  return bytes({static_cast<int>(bits & 0xFF), static_cast<int>((bits >> 8) & 0xFF),
                static_cast<int>((bits >> 16) & 0xFF), static_cast<int>(bits >> 24)});
}

// One stored item and the float that belongs to it. In kExactCases the pair holds both ways; in
// the rounding cases only from sample to bytes, since many floats end on one stored value.
struct CodecCase {
  std::string label;
  std::int32_t type;
  std::vector<std::byte> stored;
  float sample;
};

// Values that the convention maps both ways: decoding the bytes gives the sample, encoding the sample gives
// the bytes.
// clang-format off
const std::vector<CodecCase> kExactCases = {
    {"u8 lowest", kTypeUInt8, bytes({0x00}), -1.0f},
    {"u8 one above lowest", kTypeUInt8, bytes({0x01}), -127.0f / 128.0f},
    {"u8 zero", kTypeUInt8, bytes({0x80}), 0.0f},
    {"u8 one below zero", kTypeUInt8, bytes({0x7F}), -1.0f / 128.0f},
    {"u8 highest", kTypeUInt8, bytes({0xFF}), 127.0f / 128.0f},
    {"s16 lowest", kTypeSInt16, bytes({0x00, 0x80}), -1.0f},
    {"s16 highest", kTypeSInt16, bytes({0xFF, 0x7F}), 32767.0f / 32768.0f},
    {"s16 minus one", kTypeSInt16, bytes({0xFF, 0xFF}), -1.0f / 32768.0f},
    {"s16 one", kTypeSInt16, bytes({0x01, 0x00}), 1.0f / 32768.0f},
    {"s16 half", kTypeSInt16, bytes({0x00, 0x40}), 0.5f},
    {"s24 lowest", kTypeSInt24, bytes({0x00, 0x00, 0x80}), -1.0f},
    {"s24 highest", kTypeSInt24, bytes({0xFF, 0xFF, 0x7F}), 8388607.0f / 8388608.0f},
    {"s24 minus one", kTypeSInt24, bytes({0xFF, 0xFF, 0xFF}), -0x1p-23f},
    {"s24 negative half", kTypeSInt24, bytes({0x00, 0x00, 0xC0}), -0.5f},
    {"s24 negative, low bytes set", kTypeSInt24, bytes({0x34, 0x12, 0xF0}), -1043916.0f / 8388608.0f},
    {"s24 one", kTypeSInt24, bytes({0x01, 0x00, 0x00}), 0x1p-23f},
    {"s20 lowest", kTypeSInt20, bytes({0x00, 0x00, 0x80}), -1.0f},
    {"s20 highest", kTypeSInt20, bytes({0xF0, 0xFF, 0x7F}), 524287.0f / 524288.0f},
    {"s20 minus one", kTypeSInt20, bytes({0xF0, 0xFF, 0xFF}), -0x1p-19f},
    {"s20 one", kTypeSInt20, bytes({0x10, 0x00, 0x00}), 0x1p-19f},
    {"f32 copied", kTypeFloat32, floatBytes(0.3f), 0.3f},
    {"f32 beyond full scale", kTypeFloat32, floatBytes(-7.5f), -7.5f},
};
// clang-format on

std::vector<std::byte> encodeOne(std::int32_t type, float sample) {
  std::vector<std::byte> out(hostCodedBytesPerSample(type), kUntouched);
  // One frame of one channel. EXPECT is used because a failing ASSERT returns without a value,
  // which does not compile in a function that returns one.
  EXPECT_TRUE(encodeChannel(type, &sample, 1, 1, 0, out.data())) << type;
  return out;
}

TEST(HostSampleCodec, DecodesStoredItems) {
  for (const CodecCase& c : kExactCases) {
    // No case expects 99, so a decoder that reports success without writing is caught.
    float out = 99.0f;
    ASSERT_TRUE(decodeStoredSamples(c.type, c.stored.data(), 1, &out)) << c.label;
    EXPECT_EQ(out, c.sample) << c.label;
  }
}

TEST(HostSampleCodec, EncodesSamples) {
  for (const CodecCase& c : kExactCases) EXPECT_EQ(encodeOne(c.type, c.sample), c.stored) << c.label;
}

// Ties go to the even value, but the result must stay in range: 32767.5 steps would round to
// 32768, which 16 bits cannot hold, so FF 7F is expected. NaN becomes the type's zero, which is
// 0x80 for unsigned bytes. A 20-bit step is 16 units of the 3-byte item, so 1.6 steps round to 2
// and are stored as 0x20.
TEST(HostSampleCodec, EncodingRoundsToNearestAndClamps) {
  // clang-format off
  const std::vector<CodecCase> cases = {
      {"u8 full scale clamps", kTypeUInt8, bytes({0xFF}), 1.0f},
      {"u8 beyond clamps", kTypeUInt8, bytes({0xFF}), 5.0f},
      {"u8 below clamps", kTypeUInt8, bytes({0x00}), -1.5f},
      {"u8 rounds up", kTypeUInt8, bytes({0x81}), 0.6f / 128.0f},
      {"u8 rounds down", kTypeUInt8, bytes({0x80}), 0.4f / 128.0f},
      {"u8 NaN is silence", kTypeUInt8, bytes({0x80}), kNaN},
      {"s16 full scale clamps", kTypeSInt16, bytes({0xFF, 0x7F}), 1.0f},
      {"s16 below clamps", kTypeSInt16, bytes({0x00, 0x80}), -1.0001f},
      {"s16 rounds away from truncation", kTypeSInt16, bytes({0xFF, 0xFF}), -0.6f / 32768.0f},
      {"s16 tie to even, down", kTypeSInt16, bytes({0x00, 0x00}), 0.5f / 32768.0f},
      {"s16 tie to even, up", kTypeSInt16, bytes({0x02, 0x00}), 1.5f / 32768.0f},
      {"s16 highest tie stays in range", kTypeSInt16, bytes({0xFF, 0x7F}), 32767.5f / 32768.0f},
      {"s16 infinity", kTypeSInt16, bytes({0xFF, 0x7F}), std::numeric_limits<float>::infinity()},
      {"s16 NaN", kTypeSInt16, bytes({0x00, 0x00}), kNaN},
      {"s24 full scale clamps", kTypeSInt24, bytes({0xFF, 0xFF, 0x7F}), 1.0f},
      {"s24 below clamps", kTypeSInt24, bytes({0x00, 0x00, 0x80}), -2.0f},
      {"s24 rounds", kTypeSInt24, bytes({0xFE, 0xFF, 0xFF}), -1.7f * 0x1p-23f},
      {"s24 tie to even, down", kTypeSInt24, bytes({0x00, 0x00, 0x00}), 0.5f * 0x1p-23f},
      {"s24 tie to even, up", kTypeSInt24, bytes({0x02, 0x00, 0x00}), 1.5f * 0x1p-23f},
      {"s24 negative tie to even", kTypeSInt24, bytes({0xFE, 0xFF, 0xFF}), -2.5f * 0x1p-23f},
      {"s24 highest tie stays in range", kTypeSInt24, bytes({0xFF, 0xFF, 0x7F}), 8388607.5f * 0x1p-23f},
      {"s24 infinity", kTypeSInt24, bytes({0xFF, 0xFF, 0x7F}), std::numeric_limits<float>::infinity()},
      {"s24 negative infinity", kTypeSInt24, bytes({0x00, 0x00, 0x80}), -std::numeric_limits<float>::infinity()},
      {"s24 NaN", kTypeSInt24, bytes({0x00, 0x00, 0x00}), kNaN},
      {"s20 full scale clamps", kTypeSInt20, bytes({0xF0, 0xFF, 0x7F}), 1.0f},
      {"s20 rounds to its own step", kTypeSInt20, bytes({0x20, 0x00, 0x00}), 1.6f * 0x1p-19f},
      {"s20 below half a step is zero", kTypeSInt20, bytes({0x00, 0x00, 0x00}), 0.4f * 0x1p-19f},
      {"s20 negative rounds", kTypeSInt20, bytes({0xE0, 0xFF, 0xFF}), -1.6f * 0x1p-19f},
  };
  // clang-format on
  for (const CodecCase& c : cases) EXPECT_EQ(encodeOne(c.type, c.sample), c.stored) << c.label;
}

// The 20-bit value sits in the upper bits of 3 bytes, so the low four bits of the first byte are
// padding. Rounding has to use the 20-bit step: i = 501 gives about 1049.9 steps, so 1050 and a
// first byte of A0, while rounding at 24 bits would give 16798 and 9E.
TEST(HostSampleCodec, S20KeepsTheLowNibbleClear) {
  for (int i = 0; i < 1000; ++i) {
    // Runs from about -1.0013, which has to clamp, to about 0.9993.
    const float sample = static_cast<float>(i - 500) / 499.37f;
    EXPECT_EQ(std::to_integer<int>(encodeOne(kTypeSInt20, sample)[0]) & 0x0F, 0) << sample;
  }
}

// Every stored value decodes to a float that encodes back to the same bytes; 24-bit values are sampled with a
// step that visits every byte pattern of the low bytes, and both ends.
TEST(HostSampleCodec, EveryStoredValueRoundTrips) {
  // first and last are both included. shift moves a value up to its place in the item: 4 bits for
  // the 20-bit type, none for the others.
  struct Range {
    std::int32_t type;
    std::int64_t first, last, step;
    std::uint32_t shift;
  };
  for (const Range& r : {Range{kTypeUInt8, 0, 255, 1, 0}, Range{kTypeSInt16, -32768, 32767, 1, 0},
                         Range{kTypeSInt24, -8388608, 8388607, 257, 0}, Range{kTypeSInt20, -524288, 524287, 3, 4}}) {
    const std::uint32_t width = hostCodedBytesPerSample(r.type);
    std::vector<std::byte> stored;
    // min cuts the step at last, so the end value is visited even when the steps do not land on
    // it: for 24 bits the final move is 255 instead of 257. The loop has no condition of its own,
    // and without the cut the break could be missed.
    for (std::int64_t v = r.first;; v = std::min(v + r.step, r.last)) {
      // The cast keeps the two's complement bits: -524288 shifted by 4 gives 0xFF800000, whose
      // three low bytes are 00 00 80.
      const auto bits = static_cast<std::uint32_t>(v) << r.shift;
      for (std::uint32_t b = 0; b < width; ++b) stored.push_back(static_cast<std::byte>((bits >> (8 * b)) & 0xFF));
      if (v == r.last) break;
    }
    const std::size_t count = stored.size() / width;
    std::vector<float> decoded(count);
    ASSERT_TRUE(decodeStoredSamples(r.type, stored.data(), count, decoded.data()));
    std::vector<std::byte> encoded(stored.size(), kUntouched);
    ASSERT_TRUE(encodeChannel(r.type, decoded.data(), count, 1, 0, encoded.data()));
    ASSERT_EQ(encoded, stored) << r.type;
  }
}

// Little-endian bytes of a signed value of width bytes, and back, assembled here so that the fixture does not
// share the codec's own loads and stores.
void appendLE(std::vector<std::byte>& out, std::int64_t value, std::uint32_t width) {
  for (std::uint32_t b = 0; b < width; ++b) out.push_back(static_cast<std::byte>((value >> (8 * b)) & 0xFF));
}

std::int64_t signedLE(const std::byte* at, std::uint32_t width) {
  std::int64_t value = 0;
  for (std::uint32_t b = 0; b < width; ++b) value |= std::int64_t{std::to_integer<int>(at[b])} << (8 * b);
  const std::int64_t sign = std::int64_t{1} << (8 * width - 1);
  // Extends the sign without a branch: FF FF reads as 65535, flipping the top bit gives 32767, and
  // taking off 32768 leaves -1.
  return (value ^ sign) - sign;
}

TEST(HostSampleCodec, DecodesInterleavedFramesInOrder) {
  // More samples than one block of the loop, so that both the blocks and the remainder are checked; 3-byte
  // items load 4 bytes at a time except the last, which ends the buffer.
  for (const std::int32_t type : {kTypeSInt16, kTypeSInt24}) {
    const std::uint32_t width = hostCodedBytesPerSample(type);
    const std::int64_t full = std::int64_t{1} << (8 * width - 1);
    for (const std::size_t count : {1, 2, 53}) {
      std::vector<std::byte> stored;
      std::vector<float> expected;
      for (std::size_t i = 0; i < count; ++i) {
        // Spreads the values over the type's range with wrap-around: i = 0 gives the lowest value,
        // and for 16 bits i = 1 gives 317909 mod 65536 - 32768 = 22997.
        const std::int64_t v = static_cast<std::int64_t>(i * 1237 * 257) % (2 * full) - full;
        appendLE(stored, v, width);
        // Exact, since values of this size fit a float's 24-bit significand and full is a power of
        // two, so no tolerance is needed below.
        expected.push_back(static_cast<float>(v) / static_cast<float>(full));
      }
      std::vector<float> out(count);
      ASSERT_TRUE(decodeStoredSamples(type, stored.data(), count, out.data()));
      EXPECT_EQ(out, expected) << type << ", " << count << " samples";
    }
  }
}

TEST(HostSampleCodec, EncodesOneChannelOfInterleavedFloats) {
  // 1 and 2 frames leave the 4-byte stores of 3-byte items no room before the last item; a guard byte after
  // the channel's items catches a store past the last one.
  const std::uint32_t channels = 3;
  for (const std::int32_t type : {kTypeSInt16, kTypeSInt24}) {
    const std::uint32_t width = hostCodedBytesPerSample(type);
    for (const std::size_t frames : {1, 2, 21}) {
      std::vector<float> interleaved(frames * channels);
      // Each sample carries its own index, so one from a wrong channel or frame is recognised. The
      // largest index is 62, which stays below full scale, so nothing clamps.
      for (std::size_t i = 0; i < interleaved.size(); ++i) interleaved[i] = static_cast<float>(i) / 64.0f;
      for (std::uint32_t channel = 0; channel < channels; ++channel) {
        std::vector<std::byte> out(frames * width + 1, kUntouched);
        ASSERT_TRUE(encodeChannel(type, interleaved.data(), frames, channels, channel, out.data()));
        EXPECT_EQ(out.back(), kUntouched) << type << ": wrote past the channel's items";
        for (std::size_t f = 0; f < frames; ++f) {
          // i / 64 of full scale 2^(8 * width - 1)
          const auto expected = static_cast<std::int64_t>(f * channels + channel) << (8 * width - 7);
          // For 16 bits, frame 1 of channel 2 has index 5, and 5 / 64 of 32768 is 2560, which is 5
          // << 9.
          ASSERT_EQ(signedLE(out.data() + f * width, width), expected)
              << type << " channel " << channel << " frame " << f;
        }
        std::vector<float> floats(frames);
        extractFloatChannel(interleaved.data(), frames, channels, channel, floats.data());
        for (std::size_t f = 0; f < frames; ++f) ASSERT_EQ(floats[f], interleaved[f * channels + channel]);
      }
    }
  }
}

// A refusal shows in three ways that have to agree: a size of 0, false from both directions, and
// output left as it was. Types 2, 3, 10, 60 and 61 have names in the last test and are still
// refused here.
TEST(HostSampleCodec, RefusesTypesItDoesNotCode) {
  const std::vector<std::byte> stored(16, std::byte{0x11});
  const float samples[2] = {0.5f, 0.25f};
  for (const std::int32_t type : {2, 3, 10, 60, 61, 0, 99}) {
    EXPECT_EQ(hostCodedBytesPerSample(type), 0u) << type;
    float out = 99.0f;
    EXPECT_FALSE(decodeStoredSamples(type, stored.data(), 1, &out)) << type;
    EXPECT_EQ(out, 99.0f);
    std::vector<std::byte> encoded(16, kUntouched);
    EXPECT_FALSE(encodeChannel(type, samples, 1, 2, 0, encoded.data())) << type;
    EXPECT_EQ(encoded, std::vector<std::byte>(16, kUntouched));
  }
  std::vector<std::byte> encoded(4, kUntouched);
  // Channels count from 0, so 2 is one past a two-channel frame. The type is a coded one, which
  // leaves the channel as the only reason to refuse.
  EXPECT_FALSE(encodeChannel(kTypeSInt16, samples, 1, 2, 2, encoded.data())) << "channel beyond the frame";
  EXPECT_EQ(encoded, std::vector<std::byte>(4, kUntouched));
}

// The fixtures above size their buffers with this function, so the sizes are pinned here as plain
// numbers.
TEST(HostSampleCodec, BytesPerSampleOfCodedTypes) {
  const std::vector<std::pair<std::int32_t, std::uint32_t>> cases = {
      {kTypeUInt8, 1}, {kTypeSInt16, 2}, {kTypeSInt20, 3}, {kTypeSInt24, 3}, {kTypeFloat32, 4}};
  for (const auto& [type, size] : cases) EXPECT_EQ(hostCodedBytesPerSample(type), size) << type;
}

TEST(SampleTypeNames, ParseNamesAndNumbers) {
  const std::vector<std::pair<std::string, std::int32_t>> names = {
      {"u8", 50},  {"s16", 40}, {"s20", 30}, {"s24", 20},     {"s32", 10},
      {"s64", 61}, {"f32", 1},  {"f64", 60}, {"legacy16", 2}, {"legacy24", 3}};
  for (const auto& [name, type] : names) {
    EXPECT_EQ(parseSampleType(name), type) << name;
    EXPECT_EQ(sampleTypeName(type), name) << type;
    EXPECT_EQ(parseSampleType(std::to_string(type)), type) << type;
  }
  EXPECT_EQ(parseSampleType("7"), 7) << "an unnamed number goes to the plug-in as it is";
  EXPECT_EQ(parseSampleType("-3"), -3);
  // A number without a name is given as digits, which parseSampleType reads back.
  EXPECT_EQ(sampleTypeName(7), "7");
  // The whole text has to match, so capitals, blanks at either end, trailing letters and hex are
  // refused. 4294967296 is 2^32 and would wrap to 0 in 32 bits.
  for (const std::string bad : {"", "S16", "s16 ", " 40", "16x", "0x28", "4294967296", "legacy", "float"}) {
    EXPECT_EQ(parseSampleType(bad), std::nullopt) << '"' << bad << '"';
  }
}

}  // namespace
}  // namespace varnhost
