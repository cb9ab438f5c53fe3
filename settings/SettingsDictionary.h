#pragma once
// The flat key/value store behind the settings text: "key:type:value;" entries back to back, integer entries
// (type 0) first, each collection in key order. The host stores the text and hands it back in later calls, so
// the writer and the parser must keep exactly this syntax.
#include <cstdint>
#include <map>

#include "tovcore/Text.h"

namespace varn {

class SettingsDictionary {
 public:
  // Adding a key that is already present changes nothing: the first value stays.
  void setInteger(const tovcore::UString& key, std::int32_t value);
  void setText(const tovcore::UString& key, const tovcore::UString& value);

  // Found: the stored value goes to `value`; not found: `value` is left as it was.
  bool getInteger(const tovcore::UString& key, std::int32_t& value) const;
  // The stored value, or an empty text.
  tovcore::UString getText(const tovcore::UString& key) const;

  tovcore::UString writeText() const;
  // Adds every well-formed entry of `text`. Malformed entries are skipped, a truncated tail ends the parse;
  // keys shorter than two characters are skipped (no writer produces them). Never throws.
  void parseText(const tovcore::UString& text);

 private:
  // std::u16string orders by unsigned 16-bit code units, a prefix first: the key order of the text.
  std::map<tovcore::UString, std::int32_t> integers_;
  std::map<tovcore::UString, tovcore::UString> texts_;
};

}  // namespace varn
