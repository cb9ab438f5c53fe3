#pragma once
// Every number in a RIFF file is little-endian. Values are assembled from bytes with shifts, never by casting
// file bytes to wider types; callers check bounds once at the edge, before these are used.
#include <cstddef>
#include <cstdint>
#include <span>
#include <type_traits>

namespace varn {

template <typename T>
constexpr T readLE(std::span<const std::byte> bytes, std::size_t offset) {
  static_assert(std::is_integral_v<T>);
  using U = std::make_unsigned_t<T>;
  U value = 0;
  for (std::size_t i = 0; i < sizeof(T); ++i) {
    value = static_cast<U>(value | (static_cast<U>(std::to_integer<std::uint8_t>(bytes[offset + i])) << (8 * i)));
  }
  return static_cast<T>(value);
}

template <typename T>
constexpr void writeLE(std::span<std::byte> bytes, std::size_t offset, T value) {
  static_assert(std::is_integral_v<T>);
  using U = std::make_unsigned_t<T>;
  const U v = static_cast<U>(value);
  for (std::size_t i = 0; i < sizeof(T); ++i) bytes[offset + i] = static_cast<std::byte>((v >> (8 * i)) & 0xFF);
}

// A chunk id held as a number: its four bytes as they stand on disk, read little-endian.
constexpr std::uint32_t fourCC(const char (&id)[5]) {
  return static_cast<std::uint32_t>(static_cast<unsigned char>(id[0])) |
         static_cast<std::uint32_t>(static_cast<unsigned char>(id[1])) << 8 |
         static_cast<std::uint32_t>(static_cast<unsigned char>(id[2])) << 16 |
         static_cast<std::uint32_t>(static_cast<unsigned char>(id[3])) << 24;
}

inline constexpr std::uint32_t kIdRIFF = fourCC("RIFF");
inline constexpr std::uint32_t kIdRF64 = fourCC("RF64");
inline constexpr std::uint32_t kIdWAVE = fourCC("WAVE");
inline constexpr std::uint32_t kIdDs64 = fourCC("ds64");
inline constexpr std::uint32_t kIdFmt = fourCC("fmt ");
inline constexpr std::uint32_t kIdData = fourCC("data");
inline constexpr std::uint32_t kIdJUNK = fourCC("JUNK");
inline constexpr std::uint32_t kIdJUNQ = fourCC("JUNQ");
inline constexpr std::uint32_t kIdFLLR = fourCC("FLLR");
inline constexpr std::uint32_t kIdPMX = fourCC("_PMX");

}  // namespace varn
