// The private settings record: defaults, the two mappings to and from host sample format codes, the dialog's
// selectable types, and the display names.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "settings/VarnWavPrivateSettings.h"
#include "tovcore/Localizer.h"
#include "tovcore/Text.h"

namespace varn {
namespace {

const std::vector<std::int32_t> kTableTypes = {1, 2, 3, 10, 20, 30, 40, 50, 60, 61};
const std::vector<std::int32_t> kWideTypes = {1, 2, 3, 10, 60, 61};

bool contains(const std::vector<std::int32_t>& values, std::int32_t v) {
  for (const std::int32_t x : values) {
    if (x == v) return true;
  }
  return false;
}

TEST(SettingsRecord, Defaults) {
  const VarnWavPrivateSettings settings;
  EXPECT_EQ(settings.compression(), 0);
  EXPECT_EQ(settings.sampleType(), 1);
  EXPECT_EQ(settings.largeFileSupport(), 0);
}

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
  // The host's integer codes fix the type whatever the settings say.
  for (const std::int32_t before : {1, 3, 20, 30, 40, 50, 61, 99, -5}) {
    cases.push_back({10, before, 50});
    cases.push_back({20, before, 40});
    cases.push_back({30, before, 20});
  }
  for (const Case& c : cases) {
    VarnWavPrivateSettings settings;
    settings.setSampleType(c.before);
    settings.setLargeFileSupport(2);
    settings.reconcileSampleType(c.hostCode);
    EXPECT_EQ(settings.sampleType(), c.after) << "code " << c.hostCode << ", type " << c.before;
    EXPECT_EQ(settings.largeFileSupport(), 2);
  }
}

TEST(SettingsRecord, HostSampleFormatCode) {
  // clang-format off
  const std::map<std::int32_t, std::int32_t> cases = {
      {50, 10}, {40, 20}, {20, 30}, {30, 30}, {1, 40}, {2, 40}, {3, 40}, {10, 40},
      {60, 40}, {61, 40}, {99, 40}, {0, 40}, {-5, 40},
  };
  // clang-format on
  for (const auto& [type, code] : cases) EXPECT_EQ(hostSampleFormatCode(type), code) << "type " << type;
}

TEST(SettingsRecord, SelectableSampleTypes) {
  struct Case {
    std::int32_t current;
    std::vector<std::int32_t> selectable;  // among the candidates below
  };
  // clang-format off
  const std::vector<Case> cases = {
      {40, {40}},        {20, {20}},        {30, {30}},       {50, {50}},        {99, {99}},
      {10, kWideTypes},  {1, kWideTypes},   {61, kWideTypes}, {0, {}},           {-5, {-5}},
  };
  // clang-format on
  std::vector<std::int32_t> candidates = kTableTypes;
  candidates.insert(candidates.end(), {0, 4, 62, 99, -5});
  for (const Case& c : cases) {
    VarnWavPrivateSettings settings;
    settings.setSampleType(c.current);
    for (const std::int32_t candidate : candidates) {
      EXPECT_EQ(settings.isSampleTypeSelectable(static_cast<std::uint32_t>(candidate)),
                contains(c.selectable, candidate))
          << "current " << c.current << ", candidate " << candidate;
    }
  }
}

TEST(SettingsRecord, SampleTypeNames) {
  // clang-format off
  const std::map<std::int32_t, std::string> cases = {
      {1, "32-bit Floating Point (IEEE)"},
      {2, "16.8 Floating Point (Legacy Cantrel Format)"},
      {3, "24.0 Floating Point (Legacy Cantrel Format)"},
      {10, "32-bit Integer"},
      {20, "24-bit Integer"},
      {30, "20-bit Integer"},
      {40, "16-bit Integer"},
      {50, "8-bit Integer"},
      {60, "64-bit Floating Point (IEEE)"},
      {61, "64-bit Integer"},
      {0, "Unknown Sample Type"},
      {4, "Unknown Sample Type"},
      {62, "Unknown Sample Type"},
      {-1, "Unknown Sample Type"},
  };
  // clang-format on
  for (const auto& [type, name] : cases) EXPECT_EQ(tovcore::UTF16ToUTF8(sampleTypeName(type)), name) << type;
}

TEST(SettingsRecord, SampleTypeNamesAreLocalized) {
  tovcore::Localizer::Get().LoadCatalogue({
      {"$$$/VarnWAV/VarnWavPrivateSettings/SampleType/SInt20", u"20 bits"},
      {"$$$/VarnWAV/VarnWavPrivateSettings/SampleType/Unknown", u"?"},
  });
  EXPECT_EQ(tovcore::UTF16ToUTF8(sampleTypeName(30)), "20 bits");
  EXPECT_EQ(tovcore::UTF16ToUTF8(sampleTypeName(62)), "?");
  EXPECT_EQ(tovcore::UTF16ToUTF8(sampleTypeName(40)), "16-bit Integer");
  tovcore::Localizer::Get().LoadCatalogue({});
}

}  // namespace
}  // namespace varn
