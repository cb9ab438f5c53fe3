#pragma once
// Every text the plug-in shows or hands over is a localized key string ("$$$/Group/Name=Default English text"),
// its placeholders @0 to @9 filled after localization.
#include <initializer_list>

#include "tovcore/Text.h"

namespace varn {

// The key string localized, then @0, @1, … replaced by `values` in order (a number as tovcore::NumberToUString
// prints it); placeholders beyond them become empty. A text given no values is the localization as it stands.
// A key string holds at most ten placeholders, so values beyond the tenth are never used.
tovcore::UString localizedText(const char* keyString, std::initializer_list<tovcore::UString> values = {});

}  // namespace varn
