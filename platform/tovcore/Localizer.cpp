/*
 * Turns key strings of the form "key=default text" into text, preferring the loaded catalogue over
 * the default.
 */
#include "tovcore/Localizer.h"

#include <cstring>

namespace tovcore {

Localizer& Localizer::Get() {
  static Localizer instance;
  return instance;
}

void Localizer::Localize(UString& out, const char* keyString) const {
  const char* equals = std::strchr(keyString, '=');
  if (equals == nullptr) {
    // Not a key string: the text stands for itself.
    out = UTF8ToUTF16(keyString);
    return;
  }
  if (!catalogue_.empty()) {
    // Catalogue keys stop before the first equals sign: "$$$/a=Hello" is looked up as "$$$/a", and
    // gives "Hello" when not found.
    const auto found = catalogue_.find(std::string(keyString, equals));
    if (found != catalogue_.end()) {
      out = found->second;
      return;
    }
  }
  out = UTF8ToUTF16(equals + 1);
}

UString Localizer::Localize(const char* keyString) const {
  UString out;
  Localize(out, keyString);
  return out;
}

void Localizer::LoadCatalogue(std::map<std::string, UString> catalogue) { catalogue_ = std::move(catalogue); }

}  // namespace tovcore
