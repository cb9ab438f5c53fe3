/*
 * Localizes a key string first and fills its placeholders afterwards, so the key is looked up with
 * its placeholders still in it.
 */
#include "plugin/LocalizedText.h"

#include <algorithm>
#include <array>

#include "tovcore/Localizer.h"

namespace varn {

tovcore::UString localizedText(const char* keyString, std::initializer_list<tovcore::UString> values) {
  tovcore::UString text = tovcore::Localizer::Get().Localize(keyString);
  if (values.size() == 0) return text;
  std::array<tovcore::UString, 10> filled;
  // Given one value, only filled[0] is set; the other nine stay empty strings, which blanks @1 to
  // @9.
  std::copy_n(values.begin(), std::min(values.size(), filled.size()), filled.begin());
  return tovcore::ReplaceInString(text, filled[0], filled[1], filled[2], filled[3], filled[4], filled[5], filled[6],
                                  filled[7], filled[8], filled[9]);
}

}  // namespace varn
