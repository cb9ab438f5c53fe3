// The private settings record: defaults, the two mappings to and from host sample format codes, the dialog's
// selectable types, and the display names. The cases from the rules' own edge cases are spelt out; everything
// else is checked over every row of the sample-type table, so that a new row needs no change here.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "settings/VarnWavPrivateSettings.h"
#include "tovcore/Localizer.h"
#include "tovcore/Text.h"
#include "wave/SampleTypes.h"

namespace varn {
namespace {

// Puts sample types and host codes through the record and the table's lookup functions, then
// compares the results with literal tables for chosen cases and with rules computed from the rows
// themselves. A type and a host code are different numbers even where they look alike: as a host
// code 40 means float, as a type it is the 16-bit integer. Records are local to each check, so the
// one state the tests share is the Localizer's catalogue, which the last test fills and must empty
// again.
const std::vector<std::int32_t> kHostCodes = {kHostFormat8Bit, kHostFormat16Bit, kHostFormat24Bit, kHostFormatFloat32};

// Every type of the table, then values outside it.
std::vector<std::int32_t> typesAndOthers() {
  std::vector<std::int32_t> types;
  for (const SampleTypeInfo& row : sampleTypes()) types.push_back(row.type);
  // The record holds any integer it is given, so the rules must answer for these too: 99 stays 99
  // under the unknown code 25, yet becomes 1 under code 40.
  types.insert(types.end(), {0, 4, 62, 99, -5});
  return types;
}

bool contains(const std::vector<std::int32_t>& values, std::int32_t v) {
  for (const std::int32_t x : values) {
    if (x == v) return true;
  }
  return false;
}

// Starts from a fresh record on each call, so the result depends on the two arguments alone and
// can be fed back in to check a second pass.
std::int32_t reconciled(std::int32_t type, std::int32_t hostCode) {
  VarnWavPrivateSettings settings;
  settings.setSampleType(type);
  settings.reconcileSampleType(hostCode);
  return settings.sampleType();
}

TEST(SettingsRecord, Defaults) {
  const VarnWavPrivateSettings settings;
  EXPECT_EQ(settings.compression(), 0);
  EXPECT_EQ(settings.sampleType(), 1);
  EXPECT_EQ(settings.largeFileSupport(), 0);
}

// Three groups of cases. Under 40 the float types 1, 2, 3, 10, 60 and 61 survive, and everything
// else falls to 1, whether an integer type such as 20 or an unknown one such as 99. A code the
// host does not use leaves any type alone.
TEST(SettingsRecord, ReconcileWithHostCode) {
  struct Case {
    std::int32_t hostCode;
    std::int32_t before;
    std::int32_t after;
  };
  // clang-format off
  std::vector<Case> cases = {
      {40, 3, 3}, {40, 61, 61}, {40, 2, 2}, {40, 10, 10}, {40, 60, 60}, {40, 1, 1},
      {40, 20, 1}, {40, 30, 1}, {40, 40, 1}, {40, 50, 1}, {40, 99, 1}, {40, 0, 1}, {40, -5, 1},
      {0, 99, 99}, {25, 99, 99}, {0, 3, 3}, {25, 40, 40}, {-1, 7, 7}, {41, 20, 20},
  };
  // clang-format on
  for (const Case& c : cases) {
    VarnWavPrivateSettings settings;
    settings.setSampleType(c.before);
    // 2 differs from the default 0, so a reconciliation that reset the whole record would be
    // caught.
    settings.setLargeFileSupport(2);
    settings.reconcileSampleType(c.hostCode);
    EXPECT_EQ(settings.sampleType(), c.after) << "code " << c.hostCode << ", type " << c.before;
    EXPECT_EQ(settings.largeFileSupport(), 2);
  }
}

TEST(SettingsRecord, ReconcilingWithEachHostCodeGivesATypeExchangedUnderIt) {
  for (const std::int32_t before : typesAndOthers()) {
    for (const std::int32_t code : kHostCodes) {
      const std::int32_t after = reconciled(before, code);
      SCOPED_TRACE("code " + std::to_string(code) + ", type " + std::to_string(before));
      // Needed beside the next check: hostSampleFormatCode answers 40 for unknown types as well,
      // so an unreplaced 99 would pass there under code 40.
      ASSERT_NE(findSampleType(after), nullptr);
      EXPECT_EQ(hostSampleFormatCode(after), code);
      // The integer codes fix the type whatever the settings say; the float code keeps a float type.
      const bool kept = code == kHostFormatFloat32 && exchangedAsHostFloat(before);
      EXPECT_EQ(after, kept ? before : sampleTypeOfHostCode(code));
      EXPECT_EQ(reconciled(after, code), after) << "reconciling again changes nothing";
    }
    for (const std::int32_t other : {0, 1, 25, 41, -1}) EXPECT_EQ(reconciled(before, other), before) << other;
  }
}

// There is no failure value: types without a row, here 99, 0 and -5, answer 40 just as the float
// type 2 does.
TEST(SettingsRecord, HostSampleFormatCode) {
  // clang-format off
  const std::map<std::int32_t, std::int32_t> cases = {{30, 30}, {2, 40}, {99, 40}, {0, 40}, {-5, 40}};
  // clang-format on
  for (const auto& [type, code] : cases) EXPECT_EQ(hostSampleFormatCode(type), code) << "type " << type;
}

// A type that is not float offers itself alone, even the unknown 99. 0 is never selectable, so a
// record holding it offers nothing.
TEST(SettingsRecord, SelectableSampleTypes) {
  struct Case {
    std::int32_t current;
    std::vector<std::int32_t> selectable;  // among the candidates below
  };
  const std::vector<std::int32_t> floatTypes = {1, 2, 3, 10, 60, 61};
  // clang-format off
  const std::vector<Case> cases = {
      {40, {40}},        {20, {20}},        {30, {30}},       {50, {50}},        {99, {99}},
      {10, floatTypes},  {1, floatTypes},   {61, floatTypes}, {0, {}},           {-5, {-5}},
  };
  // clang-format on
  const std::vector<std::int32_t> candidates = {1, 2, 3, 10, 20, 30, 40, 50, 60, 61, 0, 4, 62, 99, -5};
  for (const Case& c : cases) {
    VarnWavPrivateSettings settings;
    settings.setSampleType(c.current);
    for (const std::int32_t candidate : candidates) {
      // The parameter is unsigned: -5 arrives as 4294967291 and must still match a current type of
      // -5.
      EXPECT_EQ(settings.isSampleTypeSelectable(static_cast<std::uint32_t>(candidate)),
                contains(c.selectable, candidate))
          << "current " << c.current << ", candidate " << candidate;
    }
  }
}

TEST(SettingsRecord, TheFloatTypesReplaceEachOtherAndEveryOtherTypeOnlyItself) {
  for (const std::int32_t current : typesAndOthers()) {
    VarnWavPrivateSettings settings;
    settings.setSampleType(current);
    for (const std::int32_t candidate : typesAndOthers()) {
      const bool together = exchangedAsHostFloat(candidate) && exchangedAsHostFloat(current);
      // Without the test for 0, the equality would accept 0 against itself. 10 against 61 passes
      // as a float pair, 20 against 20 as the same type, and 20 against 10 fails both ways.
      const bool expected = candidate != 0 && (together || (!exchangedAsHostFloat(candidate) && candidate == current));
      EXPECT_EQ(settings.isSampleTypeSelectable(static_cast<std::uint32_t>(candidate)), expected)
          << "current " << current << ", candidate " << candidate;
    }
  }
}

TEST(SettingsRecord, SampleTypeNames) {
  // Each row's name is the default text of its key, and no two rows share one.
  std::set<std::string> names;
  for (const SampleTypeInfo& row : sampleTypes()) {
    const std::string key = row.nameKey;
    const std::string name = tovcore::UTF16ToUTF8(sampleTypeName(row.type));
    // The default text follows the first '='. A key without one would be compared whole, since
    // npos + 1 wraps to 0.
    EXPECT_EQ(name, key.substr(key.find('=') + 1)) << row.type;
    EXPECT_TRUE(names.insert(name).second) << name;
  }
  EXPECT_EQ(tovcore::UTF16ToUTF8(sampleTypeName(30)), "20-bit Integer");
  EXPECT_EQ(tovcore::UTF16ToUTF8(sampleTypeName(3)), "24.0 Floating Point (Legacy Cantrel Format)");
  for (const std::int32_t outside : {0, 4, 62, -1}) {
    EXPECT_EQ(tovcore::UTF16ToUTF8(sampleTypeName(outside)), "Unknown Sample Type") << outside;
  }
}

TEST(SettingsRecord, SampleTypeNamesAreLocalized) {
  tovcore::Localizer::Get().LoadCatalogue({
      {"$$$/VarnWAV/VarnWavPrivateSettings/SampleType/SInt20", u"20 bits"},
      {"$$$/VarnWAV/VarnWavPrivateSettings/SampleType/Unknown", u"?"},
  });
  EXPECT_EQ(tovcore::UTF16ToUTF8(sampleTypeName(30)), "20 bits");
  EXPECT_EQ(tovcore::UTF16ToUTF8(sampleTypeName(62)), "?");
  EXPECT_EQ(tovcore::UTF16ToUTF8(sampleTypeName(40)), "16-bit Integer");
  // The catalogue outlives this test. Left loaded, it would turn the name of type 30 into "20
  // bits" for a default-name test run later in the same process.
  tovcore::Localizer::Get().LoadCatalogue({});
}

}  // namespace
}  // namespace varn
