/*
 * Keeps integers and texts in two sorted maps and converts them to and from one settings text.
 * parseText adds its entries through setInteger and setText, so what is already stored wins over
 * the text, and an earlier entry over a later duplicate. Nothing is escaped: a text value may hold
 * a colon but no semicolon, and a key no colon.
 */
#include "settings/SettingsDictionary.h"

#include <optional>

#include "tovcore/Error.h"

namespace varn {

namespace {

using tovcore::UString;

constexpr char16_t kColon = u':';
constexpr char16_t kSemicolon = u';';
constexpr UString::size_type kShortestKey = 2;

// An empty text passes too and is left to the conversion.
bool onlySignsAndDigits(const UString& text) { return text.find_first_not_of(u"-0123456789") == UString::npos; }

// The host's conversion decides what counts as an i32 (signs in the middle, range); it throws when it refuses.
std::optional<std::int32_t> toNumber(const UString& text) {
  if (!onlySignsAndDigits(text)) return std::nullopt;
  try {
    std::int32_t value = 0;
    tovcore::StringToNumber(value, text, 1);
    return value;
  } catch (const tovcore::Error&) {
    return std::nullopt;
  }
}

}  // namespace

// The maps are independent: a key may be in both, and writeText then writes it once per type.
void SettingsDictionary::setInteger(const UString& key, std::int32_t value) { integers_.emplace(key, value); }

void SettingsDictionary::setText(const UString& key, const UString& value) { texts_.emplace(key, value); }

bool SettingsDictionary::getInteger(const UString& key, std::int32_t& value) const {
  const auto found = integers_.find(key);
  if (found == integers_.end()) return false;
  value = found->second;
  return true;
}

UString SettingsDictionary::getText(const UString& key) const {
  const auto found = texts_.find(key);
  return found == texts_.end() ? UString() : found->second;
}

UString SettingsDictionary::writeText() const {
  UString out;
  // Three integers give, for example, "Compression:0:0;LargeFileSupport:0:0;SampleType:0:1;".
  for (const auto& [key, value] : integers_) out += key + u":0:" + tovcore::NumberToUString(value) + u";";
  for (const auto& [key, value] : texts_) out += key + u":1:" + value + u";";
  return out;
}

// For "SampleType:0:40;" colon1 is 10, colon2 12 and semi 15, so the value is the two characters
// from 13, and the next entry starts at 16.
void SettingsDictionary::parseText(const UString& text) {
  UString::size_type start = 0;
  UString::size_type colon1 = text.find(kColon, start);
  while (colon1 != UString::npos) {
    const UString::size_type colon2 = text.find(kColon, colon1 + 1);
    if (colon2 == UString::npos) return;
    // The search starts at the second colon, so in "ab:1;cd:0:5;" the type reads "1;cd", is
    // refused, and the text up to the last semicolon is skipped as one entry.
    const UString::size_type semi = text.find(kSemicolon, colon2);
    if (semi == UString::npos) return;
    const UString::size_type next = semi + 1;

    // An entry with an empty value is dropped; getText still returns an empty text for its key.
    const bool emptyValue = semi == colon2 + 1;
    const std::optional<std::int32_t> type =
        emptyValue ? std::nullopt : toNumber(text.substr(colon1 + 1, colon2 - colon1 - 1));
    const UString::size_type keyLength = colon1 - start;
    if (type && keyLength >= kShortestKey) {
      const UString key = text.substr(start, keyLength);
      const UString value = text.substr(colon2 + 1, semi - colon2 - 1);
      if (*type == 0) {
        if (const std::optional<std::int32_t> number = toNumber(value)) setInteger(key, *number);
      } else {
        // Any numeric type other than 0 counts as text.
        setText(key, value);
      }
    }

    // Moves on whether or not the entry was taken, so a malformed one cannot stall the loop.
    start = next;
    colon1 = text.find(kColon, start);
  }
}

}  // namespace varn
