// Localized texts with placeholders: the values fill @0 … @9 in order, after the translation is chosen.
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "plugin/LocalizedText.h"
#include "tovcore/Localizer.h"
#include "tovcore/Text.h"

namespace varn {
namespace {

// keyString holds a key and, after the equals sign, the default text, which is used when no
// translation is loaded.
struct Case {
  const char* name;
  const char* keyString;
  std::vector<std::u16string> values;
  std::u16string expected;
};

// Passes the case's values as the braced list a message site writes.
tovcore::UString textOf(const Case& c) {
  // A braced list has a fixed length in the source, so each count needs its own call. With no
  // values no list is passed, which leaves @0 standing, while a list that is too short empties the
  // placeholder.
  switch (c.values.size()) {
    case 0: return localizedText(c.keyString);
    case 1: return localizedText(c.keyString, {c.values[0]});
    case 2: return localizedText(c.keyString, {c.values[0], c.values[1]});
    default: break;
  }
  std::vector<tovcore::UString> v = c.values;
  // Pads with empty strings to eleven, one more than @0 to @9 can use.
  v.resize(11);
  return localizedText(c.keyString, {v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8], v[9], v[10]});
}

// Inserted values are not scanned again: filling "@0 @1" with "@1" and "x" one placeholder after
// another over the whole text would give "x x" instead of "@1 x".
TEST(LocalizedText, FillsPlaceholdersInOrderAfterLocalizing) {
  // clang-format off
  const std::vector<Case> cases = {
      {"no placeholders", "$$$/Test/Plain=File does not exist.", {}, u"File does not exist."},
      {"no values leave the text as localized", "$$$/Test/Bare=code @0", {}, u"code @0"},
      {"a number",
       "$$$/Test/One=Error @0 writing samples",
       {tovcore::NumberToUString(17)},
       u"Error 17 writing samples"},
      {"two in order",
       "$$$/Test/Two=Error @0 creating file @1.",
       {u"16", u"/tmp/a.wav"},
       u"Error 16 creating file /tmp/a.wav."},
      {"out of order, repeated", "$$$/Test/Order=@1-@0-@1", {u"a", u"b"}, u"b-a-b"},
      {"a placeholder without a value is empty", "$$$/Test/Missing=code @0: @1", {u"85"}, u"code 85: "},
      {"a value holding a placeholder stays as it is", "$$$/Test/Nested=@0 @1", {u"@1", u"x"}, u"@1 x"},
      {"@9 is the tenth, an eleventh is never used",
       "$$$/Test/Ten=@0@9",
       {u"a", u"", u"", u"", u"", u"", u"", u"", u"", u"j", u"k"},
       u"aj"},
      {"a negative number", "$$$/Test/Negative=@0", {tovcore::NumberToUString(-1)}, u"-1"},
  };
  // clang-format on
  for (const Case& c : cases) EXPECT_EQ(textOf(c), c.expected) << c.name;
}

TEST(LocalizedText, FillsTheTranslationNotTheDefaultText) {
  tovcore::Localizer& localizer = tovcore::Localizer::Get();
  localizer.LoadCatalogue({{"$$$/Test/Translated", u"Fehler @0 in @1"}});
  EXPECT_EQ(localizedText("$$$/Test/Translated=Error @0 creating file @1.", {u"16", u"x.wav"}), u"Fehler 16 in x.wav");
  // The localizer is shared, and EXPECT does not return on failure, so the empty catalogue is
  // loaded even when the check above fails.
  localizer.LoadCatalogue({});
}

}  // namespace
}  // namespace varn
