// The settings text as the host stores it: what each text reads as, and what the record writes back.
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "settings/SettingsDictionary.h"
#include "settings/VarnWavPrivateSettings.h"
#include "tovcore/Text.h"

namespace varn {
namespace {

using tovcore::UString;

// Feeds texts made of key:type:value; entries to the settings record and to the dictionary, and
// compares what each writes afterwards. Two tables drive parameterised tests, one row per
// behaviour: record rows state the fields read and the full text written, dictionary rows state
// the entries that survive parsing. Plain tests then use the dictionary's accessors directly and
// send records through text and back. Written texts are turned into UTF-8 before they are
// compared.
std::string narrow(const UString& text) { return tovcore::UTF16ToUTF8(text); }

// The default record as text: integer entries in key order, not in field order.
const std::u16string kDefaultText = u"Compression:0:0;LargeFileSupport:0:0;SampleType:0:1;";

// A field that the text does not set validly is expected at its default, so a row describes the
// whole record and not just the entry it is about.
struct RecordCase {
  // Becomes part of the test's name, so it must be unique in its table and hold only ASCII
  // letters, digits or underscores.
  const char* name;
  std::u16string text;
  // 1 wherever no complete, well-formed integer entry sets it. In
  // "LargeFileSupport:0:1;SampleType:0:4" the tail lacks its semicolon, so the type stays 1 and
  // does not become 4.
  std::int32_t sampleType;
  std::int32_t largeFileSupport;
  std::u16string writtenBack;  // the record's own text afterwards
};

// clang-format off
const std::vector<RecordCase> kRecordCases = {
    {"EmptyText", u"", 1, 0, kDefaultText},
    {"SingleEntry", u"SampleType:0:40;", 40, 0, u"Compression:0:0;LargeFileSupport:0:0;SampleType:0:40;"},
    {"TwoEntries", u"LargeFileSupport:0:1;SampleType:0:61;", 61, 1,
     u"Compression:0:0;LargeFileSupport:0:1;SampleType:0:61;"},
    {"CompressionIsAlways0", u"Compression:0:7;", 1, 0, kDefaultText},
    {"MissingSemicolon", u"SampleType:0:40", 1, 0, kDefaultText},
    {"TruncatedTailIgnored", u"LargeFileSupport:0:1;SampleType:0:4", 1, 1,
     u"Compression:0:0;LargeFileSupport:0:1;SampleType:0:1;"},
    {"EmptyValue", u"SampleType:0:;", 1, 0, kDefaultText},
    {"LetterInValue", u"SampleType:0:4x;", 1, 0, kDefaultText},
    {"LeadingSpaceInValue", u"SampleType:0: 40;", 1, 0, kDefaultText},
    {"TextEntryIsNotConsulted", u"SampleType:1:40;", 1, 0, kDefaultText},
    {"FirstDuplicateWins", u"SampleType:0:20;SampleType:0:40;", 20, 0,
     u"Compression:0:0;LargeFileSupport:0:0;SampleType:0:20;"},
    {"LeadingSpaceInKey", u" SampleType:0:40;", 1, 0, kDefaultText},
    {"KeyCaseMatters", u"sampletype:0:40;", 1, 0, kDefaultText},
    {"NegativeValueKept", u"SampleType:0:-5;", -5, 0, u"Compression:0:0;LargeFileSupport:0:0;SampleType:0:-5;"},
    {"I32Extremes", u"SampleType:0:-2147483648;LargeFileSupport:0:2147483647;", INT32_MIN, INT32_MAX,
     u"Compression:0:0;LargeFileSupport:0:2147483647;SampleType:0:-2147483648;"},
    {"BeyondI32Skipped", u"SampleType:0:2147483648;", 1, 0, kDefaultText},
    {"TwoSignsSkipped", u"SampleType:0:--40;", 1, 0, kDefaultText},
    {"SignInTheMiddleSkipped", u"SampleType:0:4-0;", 1, 0, kDefaultText},
    {"TextValueHoldingAColon", u"ab:1:x:y;SampleType:0:40;", 40, 0,
     u"Compression:0:0;LargeFileSupport:0:0;SampleType:0:40;"},
    {"SkippedEntryDoesNotStopTheParse", u"SampleType:0:4x;LargeFileSupport:0:1;", 1, 1,
     u"Compression:0:0;LargeFileSupport:0:1;SampleType:0:1;"},
    {"ForeignText", u"<settings sampleType=\"40\"/>", 1, 0, kDefaultText},
};
// clang-format on

void PrintTo(const RecordCase& c, std::ostream* os) { *os << c.name; }

class SettingsTextRecord : public ::testing::TestWithParam<RecordCase> {};

TEST_P(SettingsTextRecord, ReadsAndWritesBack) {
  const RecordCase& c = GetParam();
  VarnWavPrivateSettings settings;
  settings.setSampleType(99);  // reading starts from the defaults, not from what the record held
  // No row expects 99 or 5, so a value left over from before the reading cannot pass for a result.
  settings.setLargeFileSupport(5);
  // True for malformed and foreign text as well: bad input shows up as defaults, not as a failure.
  EXPECT_TRUE(settings.fromSettingsText(c.text));
  EXPECT_EQ(settings.compression(), 0);
  EXPECT_EQ(settings.sampleType(), c.sampleType);
  EXPECT_EQ(settings.largeFileSupport(), c.largeFileSupport);
  // Entries the record does not own are not carried along: "ab:1:x:y;" is gone from the written
  // text, and so is a SampleType stored as text.
  EXPECT_EQ(narrow(settings.toSettingsText()), narrow(c.writtenBack));
}

INSTANTIATE_TEST_SUITE_P(Cases, SettingsTextRecord, ::testing::ValuesIn(kRecordCases),
                         [](const auto& row) { return std::string(row.param.name); });

// What the dictionary keeps of a text, seen through its own writer (integer entries first, each in key order).
struct DictionaryCase {
  const char* name;
  // A key runs to the first colon, the type to the next one and the value to the next semicolon.
  // In "ab:1:x;y;SampleType:0:40;" the first value is therefore x and the second key is
  // "y;SampleType".
  std::u16string text;
  // May differ from the text although nothing was dropped: types 2 and -1 count as text and are
  // written as 1, and integer entries move to the front.
  std::u16string kept;
};

// clang-format off
const std::vector<DictionaryCase> kDictionaryCases = {
    {"Empty", u"", u""},
    {"NoColon", u"SampleType;", u""},
    {"TextValueHoldingAColon", u"ab:1:x:y;SampleType:0:40;", u"SampleType:0:40;ab:1:x:y;"},
    {"TextValueCutAtSemicolon", u"ab:1:x;y;", u"ab:1:x;"},
    {"StraySemicolonBelongsToTheNextKey", u"ab:1:x;y;SampleType:0:40;", u"y;SampleType:0:40;ab:1:x;"},
    {"SpacesBelongToTheKey", u" ab :0:1;", u" ab :0:1;"},
    {"SameKeyOnceInEachCollection", u"ab:1:t;ab:0:3;", u"ab:0:3;ab:1:t;"},
    {"DuplicateTextKeepsTheFirst", u"ab:1:first;ab:1:second;", u"ab:1:first;"},
    {"Type2AndMinus1AreTextEntries", u"ab:2:x;cd:-1:y;", u"ab:1:x;cd:1:y;"},
    {"EmptyTypeSkipped", u"ab::x;cd:0:1;", u"cd:0:1;"},
    {"TypeWithALetterSkipped", u"ab:1x:x;cd:0:1;", u"cd:0:1;"},
    {"TypeBeyondI32Skipped", u"ab:4294967297:x;cd:0:1;", u"cd:0:1;"},
    {"EmptyTextValueSkipped", u"ab:1:;cd:0:1;", u"cd:0:1;"},
    {"OneCharacterKeySkipped", u"a:0:1;cd:0:2;", u"cd:0:2;"},
    {"EmptyKeySkipped", u":0:1;cd:0:2;", u"cd:0:2;"},
    {"MissingSecondColonEndsTheParse", u"ab:0;cd:0:2", u""},
    {"MissingSemicolonEndsTheParse", u"ab:0:1;cd:0:2", u"ab:0:1;"},
    {"TrailingKeyWithoutEntry", u"ab:0:1;cd", u"ab:0:1;"},
    {"KeysInCodeUnitOrder", u"b:0:1;ab:0:2;Ab:0:3;AB:0:4;a\u00e9:0:5;\uffffz:0:6;bb:0:7;ba:0:8;",
     u"AB:0:4;Ab:0:3;ab:0:2;a\u00e9:0:5;ba:0:8;bb:0:7;\uffffz:0:6;"},
    {"PrefixSortsFirst", u"SampleTypeX:0:1;SampleType:0:2;", u"SampleType:0:2;SampleTypeX:0:1;"},
};
// clang-format on

void PrintTo(const DictionaryCase& c, std::ostream* os) { *os << c.name; }

class SettingsTextDictionary : public ::testing::TestWithParam<DictionaryCase> {};

// An entry with a bad type, an empty value or a key shorter than two characters is skipped and
// parsing goes on behind it. A missing separator ends the parse: "ab:0:1;cd:0:2" keeps ab and
// loses cd.
TEST_P(SettingsTextDictionary, KeepsWellFormedEntries) {
  const DictionaryCase& c = GetParam();
  SettingsDictionary dictionary;
  dictionary.parseText(c.text);
  EXPECT_EQ(narrow(dictionary.writeText()), narrow(c.kept));
}

INSTANTIATE_TEST_SUITE_P(Cases, SettingsTextDictionary, ::testing::ValuesIn(kDictionaryCases),
                         [](const auto& row) { return std::string(row.param.name); });

// The first value set under a key wins, as with duplicates in a parsed text. Integers and texts
// are separate collections, so one key can hold both 40 and "forty".
TEST(SettingsText, DictionaryAccessors) {
  SettingsDictionary dictionary;
  dictionary.setInteger(u"SampleType", 40);
  dictionary.setInteger(u"SampleType", 20);
  dictionary.setText(u"SampleType", u"forty");
  dictionary.setText(u"SampleType", u"twenty");

  std::int32_t value = 1234;
  EXPECT_TRUE(dictionary.getInteger(u"SampleType", value));
  EXPECT_EQ(value, 40);
  // The successful lookup left 40 here. Setting it back lets the check below tell an untouched
  // output from one that was written.
  value = 1234;
  EXPECT_FALSE(dictionary.getInteger(u"sampleType", value));
  EXPECT_EQ(value, 1234) << "a missing key leaves the output untouched";
  EXPECT_EQ(narrow(dictionary.getText(u"SampleType")), "forty");
  // Without a success flag, a missing text key shows only as an empty result.
  EXPECT_EQ(narrow(dictionary.getText(u"Other")), "");
}

// Types without a row and both ends of the 32-bit range must survive too, because the text carries
// whatever number the record holds.
TEST(SettingsText, RecordRoundTrip) {
  const std::vector<std::int32_t> sampleTypes = {1, 2, 3, 10, 20, 30, 40, 50, 60, 61, 0, -5, 99, INT32_MIN, INT32_MAX};
  const std::vector<std::int32_t> largeFileModes = {0, 1, 2, -1, INT32_MAX};
  for (const std::int32_t type : sampleTypes) {
    for (const std::int32_t mode : largeFileModes) {
      VarnWavPrivateSettings written;
      // Does not survive the trip: compression has to read back as 0 whatever was set.
      written.setCompression(3);
      written.setSampleType(type);
      written.setLargeFileSupport(mode);
      // Starts at type 1 and mode 0, so that one pair would pass even if nothing were read; the
      // other pairs show that the values really came from the text.
      VarnWavPrivateSettings read;
      ASSERT_TRUE(read.fromSettingsText(written.toSettingsText()));
      EXPECT_EQ(read.compression(), 0) << type << "/" << mode;
      EXPECT_EQ(read.sampleType(), type) << mode;
      EXPECT_EQ(read.largeFileSupport(), mode) << type;
    }
  }
}

}  // namespace
}  // namespace varn
