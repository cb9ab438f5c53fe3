/*
 * Converts GUIDs between their 36-character text, the Guid fields and separate components. The
 * text constructor walks the string with one shared position that readHex and expectDash move on,
 * so the calls must follow the order of the groups. Any mismatch ends in the same thrown error.
 */
#include "tovcore/Guid.h"

#include <cstdio>
#include <cstring>

#include "tovcore/Error.h"

namespace tovcore {

namespace {

[[noreturn]] void throwBadGuid() {
  ThrowError(0, "$$$/tovcore/utility/Error/InvalidGuid=Invalid GUID text.", 105, 40, true, {}, {}, {}, {});
}

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Reads `digits` hex digits at text[pos]; pos moves on.
std::uint64_t readHex(const char* text, std::size_t& pos, int digits) {
  std::uint64_t value = 0;
  for (int i = 0; i < digits; ++i, ++pos) {
    const int v = hexValue(text[pos]);
    if (v < 0) throwBadGuid();
    // Each digit shifts the earlier ones up by four bits: "1F" gives 1, then 1 * 16 + 15 = 31.
    value = (value << 4) | static_cast<std::uint64_t>(v);
  }
  return value;
}

void expectDash(const char* text, std::size_t& pos) {
  if (text[pos] != '-') throwBadGuid();
  ++pos;
}

}  // namespace

Guid::Guid(const char* text) {
  // 32 digits and 4 dashes make 36; checking this first keeps every later read inside the string.
  if (text == nullptr || std::strlen(text) != 36) throwBadGuid();
  std::size_t pos = 0;
  data1 = static_cast<std::uint32_t>(readHex(text, pos, 8));
  expectDash(text, pos);
  data2 = static_cast<std::uint16_t>(readHex(text, pos, 4));
  expectDash(text, pos);
  data3 = static_cast<std::uint16_t>(readHex(text, pos, 4));
  expectDash(text, pos);
  // The fourth group holds the first two bytes of data4, the last group the other six.
  data4[0] = static_cast<std::uint8_t>(readHex(text, pos, 2));
  data4[1] = static_cast<std::uint8_t>(readHex(text, pos, 2));
  expectDash(text, pos);
  for (std::size_t i = 2; i < 8; ++i) data4[i] = static_cast<std::uint8_t>(readHex(text, pos, 2));
}

Guid::Guid(std::uint32_t d1, std::uint16_t d2, std::uint16_t d3, const std::uint8_t d4[8])
    : data1(d1), data2(d2), data3(d3) {
  std::memcpy(data4.data(), d4, 8);
}

std::string Guid::ToString() const {
  // Room for the 36 characters and the terminating zero.
  char text[40];
  std::snprintf(text, sizeof text, "%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X", data1, data2, data3, data4[0],
                data4[1], data4[2], data4[3], data4[4], data4[5], data4[6], data4[7]);
  return text;
}

void GuidToComponents(const Guid& guid, std::uint32_t& d1, std::uint16_t& d2, std::uint16_t& d3, std::uint8_t d4[8]) {
  d1 = guid.data1;
  d2 = guid.data2;
  d3 = guid.data3;
  std::memcpy(d4, guid.data4.data(), 8);
}

}  // namespace tovcore
