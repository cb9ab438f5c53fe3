// Text, numbers, localization, GUIDs and the host error as the plug-in relies on them.
#include <gtest/gtest.h>

#include "tovcore/Error.h"
#include "tovcore/File.h"
#include "tovcore/Guid.h"
#include "tovcore/Localizer.h"
#include "tovcore/Text.h"
#include "tovmediatypes/ChannelLayouts.h"

using tovcore::UString;

TEST(Text, ReplaceInStringFillsPlaceholdersInOnePass) {
  const UString none;
  EXPECT_EQ(tovcore::ReplaceInString(u"Error @0 creating file @1.", u"16", u"/tmp/@0.wav", none, none, none, none,
                                     none, none, none, none),
            u"Error 16 creating file /tmp/@0.wav.");
  EXPECT_EQ(tovcore::ReplaceInString(u"@9@0@", u"a", none, none, none, none, none, none, none, none, u"z"), u"za@");
}

TEST(Text, StringToNumberTakesDecimalI32AndThrowsOtherwise) {
  struct Case {
    UString text;
    bool ok;
    std::int32_t value;
  };
  const Case cases[] = {
      {u"40", true, 40},          {u"-5", true, -5},        {u"0", true, 0},
      {u"2147483647", true, 2147483647}, {u"-2147483648", true, INT32_MIN}, {u"2147483648", false, 0},
      {u"99999999999999999999", false, 0}, {u"", false, 0}, {u"-", false, 0},
      {u"4x", false, 0},          {u" 4", false, 0},        {u"1-2", false, 0},
      {u"--1", false, 0},
  };
  for (const Case& c : cases) {
    std::int32_t out = 123;
    if (c.ok) {
      EXPECT_NO_THROW(tovcore::StringToNumber(out, c.text, 1)) << tovcore::UTF16ToUTF8(c.text);
      EXPECT_EQ(out, c.value) << tovcore::UTF16ToUTF8(c.text);
    } else {
      EXPECT_THROW(tovcore::StringToNumber(out, c.text, 1), tovcore::Error) << tovcore::UTF16ToUTF8(c.text);
    }
  }
}

TEST(Text, Utf8AndUtf16RoundTrip) {
  const std::string text = "Pfad/äöü/日本/𝄞.wav";
  EXPECT_EQ(tovcore::UTF16ToUTF8(tovcore::UTF8ToUTF16(text)), text);
  EXPECT_EQ(tovcore::AsciiToUTF16("wav", 3), u"wav");
}

TEST(Localizer, GivesTheDefaultTextOrTheLoadedTranslation) {
  auto& localizer = tovcore::Localizer::Get();
  EXPECT_EQ(localizer.Localize("$$$/VarnPlugIns/VarnWav/FileDoesNotExist=File does not exist."),
            u"File does not exist.");
  localizer.LoadCatalogue({{"$$$/VarnPlugIns/VarnWav/FileDoesNotExist", u"Datei fehlt."}});
  EXPECT_EQ(localizer.Localize("$$$/VarnPlugIns/VarnWav/FileDoesNotExist=File does not exist."), u"Datei fehlt.");
  localizer.LoadCatalogue({});
}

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
  for (const char* bad : {"", "00000001-0000-0010-8000-00aa00389b7", "00000001-0000-0010-8000_00aa00389b71",
                          "0000000g-0000-0010-8000-00aa00389b71", "00000001-0000-0010-8000-00aa00389b711"}) {
    EXPECT_THROW(tovcore::Guid{bad}, tovcore::Error) << bad;
  }
}

TEST(HostError, CarriesItsKeyNumbersAndLocalizedMessage) {
  try {
    tovcore::ThrowError(0, "$$$/tovcore/utility/Error/Contract/InputContractViolation=An input contract violation has occurred!",
                        105, 25, true, {}, {}, {}, {});
    FAIL() << "no throw";
  } catch (const tovcore::Error& e) {
    EXPECT_EQ(e.level(), 0);
    EXPECT_EQ(e.module(), 105u);
    EXPECT_EQ(e.code(), 25);
    EXPECT_TRUE(e.flag());
    EXPECT_EQ(e.message(), u"An input contract violation has occurred!");
    EXPECT_STREQ(e.what(), "An input contract violation has occurred!");
  }
}

TEST(File, ExistsCreateSizeDelete) {
  const UString path = tovcore::UTF8ToUTF16(std::string(VARNWAV_BINARY_DIR) + "/file-test.bin");
  tovcore::File file(path);
  file.Delete();
  EXPECT_FALSE(file.Exists());
  file.Create(false);
  EXPECT_TRUE(file.Exists());
  EXPECT_EQ(file.Size(0), 0u);
  file.Delete();
  EXPECT_FALSE(file.Exists());
  EXPECT_THROW(tovcore::File(u"/no/such/dir/x.wav").Create(false), tovcore::Error);
  EXPECT_THROW(tovcore::File(u"/no/such/file.wav").Size(0), tovcore::Error);
}

TEST(ChannelLayouts, StereoAndMonoAreTheStandardSpeakers) {
  const auto stereo = tovmediatypes::CreateStereoChannelLayout();
  ASSERT_EQ(stereo.size(), 2u);
  EXPECT_EQ(stereo[0].label, 100u);
  EXPECT_EQ(stereo[1].label, 101u);
  const auto mono = tovmediatypes::CreateMonoChannelLayout();
  ASSERT_EQ(mono.size(), 1u);
  EXPECT_EQ(mono[0].label, 102u);
}
