#include "HostSampleCodec.h"

#include <bit>
#include <charconv>
#include <cstring>
#include <type_traits>
#include <utility>

namespace varnhost {

namespace {

constexpr bool kInteger = true;
constexpr bool kNotInteger = false;
constexpr bool kAsFloat = true;
constexpr bool kAsStored = false;

// In the order the names are listed.
constexpr HostTypeInfo kHostTypes[] = {
    {"u8", kTypeUInt8, kInteger, kAsStored},
    {"s16", kTypeSInt16, kInteger, kAsStored},
    {"s20", kTypeSInt20, kInteger, kAsStored},
    {"s24", kTypeSInt24, kInteger, kAsStored},
    {"s32", kTypeSInt32, kInteger, kAsFloat},
    {"s64", kTypeSInt64, kInteger, kAsFloat},
    {"f32", kTypeFloat32, kNotInteger, kAsFloat},
    {"f64", kTypeFloat64, kNotInteger, kAsFloat},
    {"legacy16", kTypeFloat3232768, kNotInteger, kAsFloat},
    {"legacy24", kTypeFloat328388608, kNotInteger, kAsFloat},
};

const HostTypeInfo* findHostType(std::int32_t type) {
  for (const HostTypeInfo& row : kHostTypes) {
    if (row.type == type) return &row;
  }
  return nullptr;
}

// The unsigned type as wide as an item; 3-byte items are held in a u32.
template <std::size_t kBytes>
using ItemBits =
    std::conditional_t<kBytes == 1, std::uint8_t, std::conditional_t<kBytes == 2, std::uint16_t, std::uint32_t>>;

// Little-endian items of up to 4 bytes, in the low bits of a u32. On a little-endian machine a memcpy is one
// plain load or store (two for 3 bytes); going through the item's own width lets the compiler vectorise
// blocks of loads. Elsewhere the bytes are assembled with shifts.
template <std::size_t kBytes>
std::uint32_t loadBits(const std::byte* at) {
  if constexpr (std::endian::native == std::endian::little) {
    ItemBits<kBytes> bits = 0;
    std::memcpy(&bits, at, kBytes);
    return bits;
  } else {
    std::uint32_t bits = 0;
    for (std::size_t i = 0; i < kBytes; ++i) bits |= std::to_integer<std::uint32_t>(at[i]) << (8 * i);
    return bits;
  }
}

template <std::size_t kBytes>
void storeBits(std::byte* at, std::uint32_t bits) {
  if constexpr (std::endian::native == std::endian::little) {
    std::memcpy(at, &bits, kBytes);
  } else {
    for (std::size_t i = 0; i < kBytes; ++i) at[i] = static_cast<std::byte>((bits >> (8 * i)) & 0xFF);
  }
}

// One stored item type of the host's convention: its size, and its rule in each direction.
struct U8 {
  static constexpr std::size_t kBytes = 1;
  static float decode(std::uint32_t bits) {
    return static_cast<float>(static_cast<std::int32_t>(bits) - 128) * 0x1p-7f;
  }
  static std::uint32_t encode(float x);
};
struct S16 {
  static constexpr std::size_t kBytes = 2;
  static float decode(std::uint32_t bits) { return static_cast<float>(static_cast<std::int16_t>(bits)) * 0x1p-15f; }
  static std::uint32_t encode(float x);
};
// s24 and s20 share the container and its scale; s20 keeps only the top 20 bits. Decoding shifts the item
// into the top of an i32 (bit 23 becomes the sign) and scales by 2^-31, which is exact and equal to the item
// over 2^23; whatever a wide load brought above the item's 24 bits is shifted out.
struct S24 {
  static constexpr std::size_t kBytes = 3;
  static float decode(std::uint32_t bits) {
    return static_cast<float>(static_cast<std::int32_t>(bits << 8)) * 0x1p-31f;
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
    case kTypeUInt8: return pick.template operator()<U8>();
    case kTypeSInt16: return pick.template operator()<S16>();
    case kTypeSInt20: return pick.template operator()<S20>();
    case kTypeSInt24: return pick.template operator()<S24>();
    case kTypeFloat32: return pick.template operator()<F32>();
    default: return none;
  }
}

// x * scale rounded to nearest (ties to even) and clamped to [lo, hi]; NaN gives 0. Adding 1.5 * 2^52 to a
// double below 2^51 in magnitude rounds it to an integer in the current (nearest) mode, and leaves that integer
// in two's complement in the low bits of the sum's significand: the low 32 bits of the sum are the result, with
// no conversion instruction. Samples in range take one predictable branch; the clamps stay off that path.
std::int32_t roundClamped(float x, double scale, double lo, double hi) {
  constexpr double kRoundingBias = 0x1.8p52;
  double d = static_cast<double>(x) * scale;
  if (!(d >= lo && d <= hi)) [[unlikely]] {
    d = d > hi ? hi : (d < lo ? lo : 0.0);  // a NaN is neither
  }
  return static_cast<std::int32_t>(std::bit_cast<std::uint64_t>(d + kRoundingBias));
}

std::uint32_t U8::encode(float x) { return static_cast<std::uint32_t>(roundClamped(x, 128.0, -128.0, 127.0) + 128); }
std::uint32_t S16::encode(float x) { return static_cast<std::uint32_t>(roundClamped(x, 32768.0, -32768.0, 32767.0)); }
std::uint32_t S24::encode(float x) {
  return static_cast<std::uint32_t>(roundClamped(x, 0x1p23, -0x1p23, 0x1p23 - 1.0));
}
std::uint32_t S20::encode(float x) {
  return static_cast<std::uint32_t>(roundClamped(x, 0x1p19, -0x1p19, 0x1p19 - 1.0)) << 4;
}

// Items go in blocks staged in local arrays where they can: a block's loads finish before its stores, so the
// compiler need not prove that source and destination are apart, and the fixed-length inner loops vectorise.
constexpr std::size_t kBlock = 16;

template <typename Item>
void decodeItems(const std::byte* stored, std::size_t count, float* destination) {
  std::size_t i = 0;
  if constexpr (Item::kBytes == 3) {
    // 3-byte items do not load as vectors. One 4-byte load each is the cheapest way in: it also takes the next
    // item's first byte, which decoding shifts out. The last item has no next one and loads as 3 bytes.
    for (; i + 1 < count; ++i) destination[i] = Item::decode(loadBits<4>(stored + i * Item::kBytes));
  } else {
    for (; i + kBlock <= count; i += kBlock) {
      std::uint32_t in[kBlock];
      for (std::size_t k = 0; k < kBlock; ++k) in[k] = loadBits<Item::kBytes>(stored + (i + k) * Item::kBytes);
      float out[kBlock];
      for (std::size_t k = 0; k < kBlock; ++k) out[k] = Item::decode(in[k]);
      for (std::size_t k = 0; k < kBlock; ++k) destination[i + k] = out[k];
    }
  }
  for (; i < count; ++i) destination[i] = Item::decode(loadBits<Item::kBytes>(stored + i * Item::kBytes));
}

// One item after another: the floats are read with a stride and the encoding branches on its range, so nothing
// here vectorises, and staging would only add copies.
template <typename Item>
void encodeItems(const float* interleaved, std::size_t frameCount, std::size_t stride, std::byte* destination) {
  std::size_t i = 0;
  if constexpr (Item::kBytes == 3) {
    // Each item but the last is stored with one 4-byte move; its fourth byte lands on the next item's first,
    // which the next store overwrites. The last item has no next one and stores as 3 bytes.
    for (; i + 1 < frameCount; ++i) {
      storeBits<4>(destination + i * Item::kBytes, Item::encode(interleaved[i * stride]));
    }
  }
  for (; i < frameCount; ++i) {
    storeBits<Item::kBytes>(destination + i * Item::kBytes, Item::encode(interleaved[i * stride]));
  }
}

}  // namespace

std::span<const HostTypeInfo> hostSampleTypes() { return kHostTypes; }

bool clipsAtFullScale(std::int32_t sampleType) {
  const HostTypeInfo* row = findHostType(sampleType);
  return row != nullptr && row->integer;
}

bool exchangedAsHostFloat(std::int32_t sampleType) {
  const HostTypeInfo* row = findHostType(sampleType);
  return row != nullptr && row->exchangedAsFloat;
}

std::optional<std::int32_t> parseSampleType(std::string_view text) {
  for (const HostTypeInfo& named : kHostTypes) {
    if (named.name == text) return named.type;
  }
  std::int32_t number = 0;
  const char* end = text.data() + text.size();
  auto [stop, error] = std::from_chars(text.data(), end, number);
  if (text.empty() || error != std::errc{} || stop != end) return std::nullopt;
  return number;
}

std::string namedSampleTypes() {
  std::string out;
  for (const HostTypeInfo& named : kHostTypes) {
    out += (out.empty() ? "" : ", ") + std::string(named.name) + " (" + std::to_string(named.type) + ")";
  }
  return out;
}

std::string sampleTypeNames() {
  std::string out;
  for (const HostTypeInfo& named : kHostTypes) out += (out.empty() ? "" : " ") + std::string(named.name);
  return out;
}

std::string sampleTypeName(std::int32_t sampleType) {
  const HostTypeInfo* row = findHostType(sampleType);
  return row != nullptr ? std::string(row->name) : std::to_string(sampleType);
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
  for (std::size_t i = 0; i < frameCount; ++i) destination[i] = first[i * channelCount];
}

}  // namespace varnhost
