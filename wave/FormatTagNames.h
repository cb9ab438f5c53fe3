#pragma once
#include <cstdint>
namespace varn {
struct FormatTagName {
  std::uint32_t tag;
  const char* name;
};
// Rows in ascending order of tag, closed by one row whose name is nullptr.
extern const FormatTagName kFormatTagNames[];
// The registered name of a format tag, or nullptr when the table has no row for it. Linear search (the table is small).
const char* formatTagName(std::uint32_t tag);
}  // namespace varn
