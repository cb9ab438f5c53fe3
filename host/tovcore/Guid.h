/*
 * Holds a 128-bit identifier as four plain fields, made from text or from its parts and turned
 * back into either.
 */
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include "tovcore/Api.h"

namespace tovcore {

class TOV_API Guid {
 public:
  Guid() = default;
  // Parses "xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx" in either letter case; throws tovcore::Error otherwise.
  explicit Guid(const char* text);
  Guid(std::uint32_t data1, std::uint16_t data2, std::uint16_t data3, const std::uint8_t data4[8]);

  // Compares field by field, so texts differing only in letter case parse to equal values.
  bool operator==(const Guid& other) const = default;
  std::string ToString() const;  // upper case

  std::uint32_t data1 = 0;
  std::uint16_t data2 = 0;
  std::uint16_t data3 = 0;
  std::array<std::uint8_t, 8> data4{};
};

// data4 must have room for eight bytes; the compiler doesn't enforce the bound.
TOV_API void GuidToComponents(const Guid& guid, std::uint32_t& data1, std::uint16_t& data2, std::uint16_t& data3,
                              std::uint8_t data4[8]);

}  // namespace tovcore
