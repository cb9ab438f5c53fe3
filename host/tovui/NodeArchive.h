#pragma once
// The UI library's node archive: the XML form in which dialog layouts are stored ("prop.map" version 4).
// ReadNodeArchive turns the text into a tree of typed values; Node.h builds UI nodes from it.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "tovcore/Api.h"
#include "tovcore/Text.h"

namespace tovui::archive {

class Value;

// Key/value pairs in their archived order. Keys need not be unique; lookups take the first.
class TOV_API PropertyList {
 public:
  struct Entry;
  std::vector<Entry> entries;

  const Value* Find(std::string_view key) const;
};

enum class ValueKind { SignedInt, UnsignedInt, Float, Boolean, UString, String, List, Array };

class TOV_API Value {
 public:
  ValueKind kind = ValueKind::Boolean;
  std::int64_t integer = 0;             // SignedInt (an i32) and UnsignedInt (a u32)
  double number = 0.0;                  // Float
  bool boolean = false;                 // Boolean ("true" and "false" elements)
  tovcore::UString utext;               // UString
  std::string text;                     // String; for an Array, its item type
  PropertyList list;                    // List
  std::vector<tovcore::UString> items;  // Array of "ustring" items

  bool IsInteger() const { return kind == ValueKind::SignedInt || kind == ValueKind::UnsignedInt; }
};

struct PropertyList::Entry {
  std::string key;
  Value value;
};

// Parses an archive; the result is the top-level list ("UINodeArchive", "root", ...). A text that is not a
// well-formed archive raises the host error "$$$/tovui/NodeArchive/Damaged" with what was wrong.
TOV_API PropertyList ReadNodeArchive(std::string_view xml);

// Raises the damaged-archive error with a description of the fault.
[[noreturn]] TOV_API void ThrowDamagedArchive(const std::string& what);

// Typed lookups used when nodes read their layers: a missing key gives the fallback, a key holding another kind
// of value raises the damaged-archive error.
TOV_API bool GetBool(const PropertyList& list, std::string_view key, bool fallback);
TOV_API std::int64_t GetInteger(const PropertyList& list, std::string_view key, std::int64_t fallback);
TOV_API double GetNumber(const PropertyList& list, std::string_view key, double fallback);
TOV_API tovcore::UString GetUString(const PropertyList& list, std::string_view key);
TOV_API std::string GetString(const PropertyList& list, std::string_view key);
TOV_API const PropertyList* GetList(const PropertyList& list, std::string_view key);
TOV_API std::vector<tovcore::UString> GetUStringArray(const PropertyList& list, std::string_view key);
// An archived compound value (a list with ".aptype" kind): its list, or nullptr when the key is missing.
TOV_API const PropertyList* GetCompound(const PropertyList& list, std::string_view key, std::int64_t aptype);

// ".aptype" kinds of compound values.
inline constexpr std::int64_t kApTypeRect = 1;
inline constexpr std::int64_t kApTypeChoice = 2;
inline constexpr std::int64_t kApTypeConstraints = 4;

}  // namespace tovui::archive
