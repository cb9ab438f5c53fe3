#include "HostSampleCodec.h"

#include <array>
#include <bit>
#include <charconv>
#include <cstring>
#include <type_traits>
#include <utility>

namespace varnhost {

namespace {

struct NamedType {
  std::string_view name;
  std::int32_t type;
};

constexpr std::array<NamedType, 10> kNames{{
    {"u8", kTypeU8},
    {"s16", kTypeS16},
    {"s20", kTypeS20},
    {"s24", kTypeS24},
    {"s32", kTypeS32},
    {"s64", kTypeS64},
    {"f32", kTypeF32},
    {"f64", kTypeF64},
    {"legacy16", kTypeLegacy16},
    {"legacy24", kTypeLegacy24},
}};

// Little-endian items of N bytes, assembled with shifts; the compiler turns these into plain loads and stores.
template <std::size_t kBytes>
std::uint32_t loadBits(const std::byte* at) {
  std::uint32_t bits = 0;
  for (std::size_t i = 0; i < kBytes; ++i) bits |= std::to_integer<std::uint32_t>(at[i]) << (8 * i);
  return bits;
}

template <std::size_t kBytes>
void storeBits(std::byte* at, std::uint32_t bits) {
  for (std::size_t i = 0; i < kBytes; ++i) at[i] = static_cast<std::byte>((bits >> (8 * i)) & 0xFF);
}

// One stored item type of the host's convention: its size, and its rule in each direction.
struct U8 {
  static constexpr std::size_t kBytes = 1;
  static float decode(std::uint32_t bits) { return static_cast<float>(static_cast<std::int32_t>(bits) - 128) * 0x1p-7f; }
  static std::uint32_t encode(float x);
};
struct S16 {
  static constexpr std::size_t kBytes = 2;
  static float decode(std::uint32_t bits) { return static_cast<float>(static_cast<std::int16_t>(bits)) * 0x1p-15f; }
  static std::uint32_t encode(float x);
};
// s24 and s20 share the container and its scale; s20 keeps only the top 20 bits.
struct S24 {
  static constexpr std::size_t kBytes = 3;
  static float decode(std::uint32_t bits) {
    return static_cast<float>(static_cast<std::int32_t>(bits << 8) >> 8) * 0x1p-23f;  // sign from bit 23
  }
  static std::uint32_t encode(float x);
};
struct S20 : S24 {
  static std::uint32_t encode(float x);
};
struct F32 {
  static constexpr std::size_t kBytes = 4;
  static float decode(std::uint32_t bits) { return std::bit_cast<float>(bits); }
  static std::uint32_t encode(float x) { return std::bit_cast<std::uint32_t>(x); }
};

// The one dispatch from a sample type to its item: pick.template operator()<Item>() for the types the host
// codes, none for every other type.
template <typename Pick, typename Result = decltype(std::declval<Pick&>().template operator()<U8>())>
Result withItem(std::int32_t sampleType, Pick pick, std::type_identity_t<Result> none) {
  switch (sampleType) {
    case kTypeU8:
      return pick.template operator()<U8>();
    case kTypeS16:
      return pick.template operator()<S16>();
    case kTypeS20:
      return pick.template operator()<S20>();
    case kTypeS24:
      return pick.template operator()<S24>();
    case kTypeF32:
      return pick.template operator()<F32>();
    default:
      return none;
  }
}

// x * scale rounded to nearest (ties to even) and clamped to [lo, hi]; NaN gives 0. Adding and subtracting
// 1.5 * 2^52 rounds a double below 2^51 to an integer in the current (nearest) mode without a library call.
std::int32_t roundClamped(float x, double scale, double lo, double hi) {
  double d = static_cast<double>(x) * scale;
  d = d == d ? d : 0.0;
  d = d > hi ? hi : d;
  d = d < lo ? lo : d;
  constexpr double kRoundingBias = 0x1.8p52;
  return static_cast<std::int32_t>((d + kRoundingBias) - kRoundingBias);
}

std::uint32_t U8::encode(float x) { return static_cast<std::uint32_t>(roundClamped(x, 128.0, -128.0, 127.0) + 128); }
std::uint32_t S16::encode(float x) { return static_cast<std::uint32_t>(roundClamped(x, 32768.0, -32768.0, 32767.0)); }
std::uint32_t S24::encode(float x) {
  return static_cast<std::uint32_t>(roundClamped(x, 0x1p23, -0x1p23, 0x1p23 - 1.0));
}
std::uint32_t S20::encode(float x) {
  return static_cast<std::uint32_t>(roundClamped(x, 0x1p19, -0x1p19, 0x1p19 - 1.0)) << 4;
}

// Items go in blocks staged in local arrays: a block's reads finish before its writes, so the compiler need not
// prove that source and destination are apart, and the fixed-length inner loops can vectorise.
constexpr std::size_t kBlock = 16;

template <typename In, typename Out, typename Read, typename Convert, typename Write>
void blockedLoop(std::size_t count, Read read, Convert convert, Write write) {
  std::size_t i = 0;
  for (; i + kBlock <= count; i += kBlock) {
    In in[kBlock];
    for (std::size_t k = 0; k < kBlock; ++k) in[k] = read(i + k);
    Out out[kBlock];
    for (std::size_t k = 0; k < kBlock; ++k) out[k] = convert(in[k]);
    for (std::size_t k = 0; k < kBlock; ++k) write(i + k, out[k]);
  }
  for (; i < count; ++i) write(i, convert(read(i)));
}

template <typename Item>
void decodeItems(const std::byte* stored, std::size_t count, float* destination) {
  blockedLoop<std::uint32_t, float>(
      count, [stored](std::size_t i) { return loadBits<Item::kBytes>(stored + i * Item::kBytes); },
      [](std::uint32_t bits) { return Item::decode(bits); },
      [destination](std::size_t i, float value) { destination[i] = value; });
}

template <typename Item>
void encodeItems(const float* interleaved, std::size_t frameCount, std::size_t stride, std::byte* destination) {
  blockedLoop<float, std::uint32_t>(
      frameCount, [interleaved, stride](std::size_t i) { return interleaved[i * stride]; },
      [](float x) { return Item::encode(x); },
      [destination](std::size_t i, std::uint32_t bits) { storeBits<Item::kBytes>(destination + i * Item::kBytes, bits); });
}

}  // namespace

std::optional<std::int32_t> parseSampleType(std::string_view text) {
  for (const NamedType& named : kNames) {
    if (named.name == text) return named.type;
  }
  std::int32_t number = 0;
  const char* end = text.data() + text.size();
  auto [stop, error] = std::from_chars(text.data(), end, number);
  if (text.empty() || error != std::errc{} || stop != end) return std::nullopt;
  return number;
}

std::string sampleTypeName(std::int32_t sampleType) {
  for (const NamedType& named : kNames) {
    if (named.type == sampleType) return std::string(named.name);
  }
  return std::to_string(sampleType);
}

std::uint32_t hostCodedBytesPerSample(std::int32_t sampleType) {
  return withItem(
      sampleType, []<typename Item>() { return static_cast<std::uint32_t>(Item::kBytes); }, 0);
}

bool decodeStoredSamples(std::int32_t sampleType, const std::byte* stored, std::size_t sampleCount,
                         float* destination) {
  return withItem(
      sampleType,
      [&]<typename Item>() {
        decodeItems<Item>(stored, sampleCount, destination);
        return true;
      },
      false);
}

bool encodeChannel(std::int32_t sampleType, const float* interleaved, std::size_t frameCount,
                   std::uint32_t channelCount, std::uint32_t channel, std::byte* destination) {
  if (channel >= channelCount) return false;
  return withItem(
      sampleType,
      [&]<typename Item>() {
        encodeItems<Item>(interleaved + channel, frameCount, channelCount, destination);
        return true;
      },
      false);
}

void extractFloatChannel(const float* interleaved, std::size_t frameCount, std::uint32_t channelCount,
                         std::uint32_t channel, float* destination) {
  if (channel >= channelCount) return;
  const float* first = interleaved + channel;
  blockedLoop<float, float>(
      frameCount, [first, channelCount](std::size_t i) { return first[i * channelCount]; },
      [](float x) { return x; }, [destination](std::size_t i, float x) { destination[i] = x; });
}

}  // namespace varnhost
