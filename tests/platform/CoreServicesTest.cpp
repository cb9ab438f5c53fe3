// Text, numbers, localization, GUIDs and the host error as the plug-in relies on them.
#include <gtest/gtest.h>

#include <filesystem>

#include "tovcore/Error.h"
#include "tovcore/File.h"
#include "tovcore/Guid.h"
#include "tovcore/Localizer.h"
#include "tovcore/Text.h"
#include "tovmediatypes/ChannelLayouts.h"

using tovcore::UString;

// Ten values follow the template, one for each of the placeholders @0 to @9. A value is inserted
// as it stands and not searched again, so text from outside, such as a path, may itself contain an
// @ and a digit.
TEST(Text, ReplaceInStringFillsPlaceholdersInOnePass) {
  const UString none;
  // The value for @1 contains @0. Replacing one placeholder after another over the growing result
  // would turn the path into /tmp/16.wav.
  EXPECT_EQ(tovcore::ReplaceInString(u"Error @0 creating file @1.", u"16", u"/tmp/@0.wav", none, none, none, none, none,
                                     none, none, none),
            u"Error 16 creating file /tmp/@0.wav.");
  // @9 takes the last value, z, and @0 the first, a. The closing @ has no digit after it and stays
  // in the text.
  EXPECT_EQ(tovcore::ReplaceInString(u"@9@0@", u"a", none, none, none, none, none, none, none, none, u"z"), u"za@");
}

// The whole text has to be the number: a leading space or a trailing letter throws instead of
// being skipped, and a lone minus sign is no number. The limits are exact, so 2147483647 is taken
// while 2147483648 throws rather than wrapping to a negative value.
TEST(Text, StringToNumberTakesDecimalI32AndThrowsOtherwise) {
  struct Case {
    UString text;
    bool ok;
    // Compared only in rows where ok is true; the rows that throw carry 0 as a filler.
    std::int32_t value;
  };
  // clang-format off
  const Case cases[] = {
      {u"40", true, 40},          {u"-5", true, -5},        {u"0", true, 0},
      {u"2147483647", true, 2147483647}, {u"-2147483648", true, INT32_MIN}, {u"2147483648", false, 0},
      {u"99999999999999999999", false, 0}, {u"", false, 0}, {u"-", false, 0},
      {u"4x", false, 0},          {u" 4", false, 0},        {u"1-2", false, 0},
      {u"--1", false, 0},
  };
  // clang-format on
  for (const Case& c : cases) {
    // No row expects 123, so a call that returned without storing anything would fail the
    // comparison.
    std::int32_t out = 123;
    if (c.ok) {
      EXPECT_NO_THROW(tovcore::StringToNumber(out, c.text, 1)) << tovcore::UTF16ToUTF8(c.text);
      EXPECT_EQ(out, c.value) << tovcore::UTF16ToUTF8(c.text);
    } else {
      EXPECT_THROW(tovcore::StringToNumber(out, c.text, 1), tovcore::Error) << tovcore::UTF16ToUTF8(c.text);
    }
  }
}

// The sample mixes UTF-8 sequences of one to four bytes. The last character before .wav lies above
// U+FFFF, so it also needs a surrogate pair in UTF-16.
TEST(Text, Utf8AndUtf16RoundTrip) {
  const std::string text = "Pfad/äöü/日本/𝄞.wav";
  EXPECT_EQ(tovcore::UTF16ToUTF8(tovcore::UTF8ToUTF16(text)), text);
  EXPECT_EQ(tovcore::AsciiToUTF16("wav", 3), u"wav");
}

struct BytesCase {
  const char* what;
  // Filled from a plain literal, which ends at its first NUL, so a row cannot hold a zero byte.
  std::string bytes;
  UString text;  // what the bytes become
};

// A Linux file name is any byte string: what is not well-formed UTF-8 travels as one lone surrogate
// U+DC80…U+DCFF a byte, and comes back as the same bytes.
TEST(Text, EveryByteStringSurvivesTheTripThroughUtf16) {
  // clang-format off
  const BytesCase cases[] = {
      {"well-formed", "a\xc3\xa9\xe6\x97\xa5\xf0\x9d\x84\x9e", u"a\u00e9\u65e5\U0001D11E"},
      {"a stray byte", "r\xff.wav", u"r\xdcff.wav"},
      {"the encoding of U+FFFD is itself", "o\xef\xbf\xbd.wav", u"o\ufffd.wav"},
      {"an overlong slash", "sub\xc0\xafx.wav", u"sub\xdcc0\xdcafx.wav"},
      {"an overlong three-byte form", "\xe0\x80\xaf", u"\xdce0\xdc80\xdcaf"},
      {"an overlong four-byte form", "\xf0\x80\x80\xaf", u"\xdcf0\xdc80\xdc80\xdcaf"},
      {"an encoded surrogate", "\xed\xa0\x80", u"\xdced\xdca0\xdc80"},
      {"an encoded escape", "\xed\xb2\x80", u"\xdced\xdcb2\xdc80"},
      {"past U+10FFFF", "\xf4\x90\x80\x80", u"\xdcf4\xdc90\xdc80\xdc80"},
      {"a lead byte no form has", "\xf8\x88\x80\x80\x80", u"\xdcf8\xdc88\xdc80\xdc80\xdc80"},
      {"a truncated sequence before ASCII", "\xe2\x82x", u"\xdce2\xdc82x"},
      {"a truncated sequence at the end", "x\xf0\x9f\x98", u"x\xdcf0\xdc9f\xdc98"},
      {"a lone continuation byte", "\x80", u"\xdc80"},
  };
  // clang-format on
  for (const BytesCase& c : cases) {
    // Each direction is compared with the table on its own. A round trip alone would accept any
    // reversible escape, even one that other code does not understand.
    EXPECT_EQ(tovcore::UTF8ToUTF16(c.bytes), c.text) << c.what;
    EXPECT_EQ(tovcore::UTF16ToUTF8(c.text), c.bytes) << c.what;
  }
  // A byte from 0x80 up is not well-formed UTF-8 by itself, so each of these takes the escape:
  // 0xE9, for example, becomes U+DCE9 and then 0xE9 again. Zero is left out.
  for (int b = 1; b < 256; ++b) {
    const std::string one(1, static_cast<char>(b));
    EXPECT_EQ(tovcore::UTF16ToUTF8(tovcore::UTF8ToUTF16(one)), one) << b;
  }
  // Text that never came from bytes still narrows to something printable.
  EXPECT_EQ(tovcore::UTF16ToUTF8(u"\xd800x"), "\xef\xbf\xbdx");
}

// The file layer takes the host's text at its word: a name the bytes cannot spell exactly names no file,
// rather than another file that happens to be spelt the same after narrowing.
TEST(File, ANameWithoutAnExactByteFormNamesNoFile) {
  const std::string folder = std::string(VARNWAV_BINARY_DIR) + "/";
  // EF BF BD is U+FFFD in UTF-8. Both the lone surrogate and the three escapes below would narrow
  // to this very name, so it is the file that must not appear.
  const std::string replacement = folder + "file-test-\xef\xbf\xbd.bin";
  const std::string nul = folder + "file-test-nul";
  // A file left by an earlier run would make the existence checks below fail for the wrong reason.
  // Removing a name that is not there is no error.
  std::filesystem::remove(replacement);
  std::filesystem::remove(nul);
  const UString folderText = tovcore::UTF8ToUTF16(folder);
  // The name with the NUL passes its length: 13 units, the NUL and 4 more make 18. Without the
  // count the string would stop at the NUL and become an ordinary name.
  const UString cases[] = {
      folderText + u"file-test-\xd800.bin",              // a lone high surrogate
      folderText + u"file-test-\xdcef\xdcbf\xdcbd.bin",  // escapes of bytes that are UTF-8 after all
      folderText + UString(u"file-test-nul\0.bin", 18),  // a NUL ends a name early on its way down
  };
  for (const UString& path : cases) {
    tovcore::File file(path);
    EXPECT_FALSE(file.Exists());
    // The throw alone is not enough: the two checks after it show that no file was made under the
    // narrowed or shortened name before the refusal.
    EXPECT_THROW(file.Create(false), tovcore::Error);
    EXPECT_FALSE(std::filesystem::exists(replacement));
    EXPECT_FALSE(std::filesystem::exists(nul));
  }
  // A name with a stray byte is a file of its own.
  tovcore::File stray(tovcore::UTF8ToUTF16(folder + "file-test-\xff.bin"));
  // Clears a leftover from an earlier run, and so relies on Delete not throwing when the file is
  // absent.
  stray.Delete();
  stray.Create(true);
  EXPECT_TRUE(std::filesystem::exists(folder + "file-test-\xff.bin"));
  EXPECT_FALSE(std::filesystem::exists(replacement));
  stray.Delete();
}

TEST(Localizer, GivesTheDefaultTextOrTheLoadedTranslation) {
  auto& localizer = tovcore::Localizer::Get();
  EXPECT_EQ(localizer.Localize("$$$/VarnPlugIns/VarnWav/FileDoesNotExist=File does not exist."),
            u"File does not exist.");
  localizer.LoadCatalogue({{"$$$/VarnPlugIns/VarnWav/FileDoesNotExist", u"Datei fehlt."}});
  EXPECT_EQ(localizer.Localize("$$$/VarnPlugIns/VarnWav/FileDoesNotExist=File does not exist."), u"Datei fehlt.");
  // Get returns one shared object, so a catalogue loaded here would still apply in later tests of
  // the same process that expect default texts.
  localizer.LoadCatalogue({});
}

// The first three groups are read as numbers, while the last two groups together fill data4 byte
// by byte in the order they are written: 8644-c8c1ca000000 gives 0x86 first and 0x00 last.
TEST(Guid, ParsesEitherCaseAndRefusesMalformedText) {
  const tovcore::Guid lower("00000003-0721-11d3-8644-c8c1ca000000");
  const tovcore::Guid upper("00000003-0721-11D3-8644-C8C1CA000000");
  EXPECT_EQ(lower, upper);
  EXPECT_EQ(lower.data1, 3u);
  EXPECT_EQ(lower.data2, 0x0721);
  EXPECT_EQ(lower.data3, 0x11D3);
  EXPECT_EQ(lower.data4[0], 0x86);
  EXPECT_EQ(lower.data4[7], 0x00);
  const std::uint8_t d4[8] = {0x80, 0x00, 0x00, 0xaa, 0x00, 0x38, 0x9b, 0x71};
  EXPECT_EQ(tovcore::Guid(1, 0, 0x10, d4), tovcore::Guid("00000001-0000-0010-8000-00aa00389b71"));
  // In order: empty, one digit short, an underscore for the last dash, a letter that is no hex
  // digit, and one digit too many. A parser that stopped after 36 characters would accept the last
  // one.
  for (const char* bad : {"", "00000001-0000-0010-8000-00aa00389b7", "00000001-0000-0010-8000_00aa00389b71",
                          "0000000g-0000-0010-8000-00aa00389b71", "00000001-0000-0010-8000-00aa00389b711"}) {
    EXPECT_THROW(tovcore::Guid{bad}, tovcore::Error) << bad;
  }
}

TEST(HostError, CarriesItsKeyNumbersAndLocalizedMessage) {
  try {
    tovcore::ThrowError(
        0, "$$$/tovcore/utility/Error/Contract/InputContractViolation=An input contract violation has occurred!", 105,
        25, true, {}, {}, {}, {});
    // FAIL records the failure and returns from the test; the handler below is reached only by a
    // thrown Error.
    FAIL() << "no throw";
  } catch (const tovcore::Error& e) {
    EXPECT_EQ(e.level(), 0);
    EXPECT_EQ(e.module(), 105u);
    EXPECT_EQ(e.code(), 25);
    EXPECT_TRUE(e.flag());
    // The message is the part after the equals sign, which holds only while no loaded catalogue
    // translates this key.
    EXPECT_EQ(e.message(), u"An input contract violation has occurred!");
    EXPECT_STREQ(e.what(), "An input contract violation has occurred!");
  }
}

TEST(File, ExistsCreateSizeDelete) {
  const UString path = tovcore::UTF8ToUTF16(std::string(VARNWAV_BINARY_DIR) + "/file-test.bin");
  tovcore::File file(path);
  // Makes the first check independent of earlier runs.
  file.Delete();
  EXPECT_FALSE(file.Exists());
  file.Create(false);
  EXPECT_TRUE(file.Exists());
  EXPECT_EQ(file.Size(0), 0u);
  file.Delete();
  EXPECT_FALSE(file.Exists());
  // Create does not make missing parent folders; it throws.
  EXPECT_THROW(tovcore::File(u"/no/such/dir/x.wav").Create(false), tovcore::Error);
  EXPECT_THROW(tovcore::File(u"/no/such/file.wav").Size(0), tovcore::Error);
}

TEST(ChannelLayouts, StereoAndMonoAreTheStandardSpeakers) {
  const auto stereo = tovmediatypes::CreateStereoChannelLayout();
  // Stops the test here on a wrong size, since the lines below index the layout.
  ASSERT_EQ(stereo.size(), 2u);
  EXPECT_EQ(stereo[0].label, 100u);
  EXPECT_EQ(stereo[1].label, 101u);
  const auto mono = tovmediatypes::CreateMonoChannelLayout();
  ASSERT_EQ(mono.size(), 1u);
  EXPECT_EQ(mono[0].label, 102u);
}
