// The sample-type table and the rules derived from it: the layout that names each type, the host codes, the
// access flags, and that the converters and the table agree on which types the plug-in converts.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <set>
#include <tuple>
#include <vector>

#include "convert/SampleScale.h"
#include "wave/SampleTypes.h"

namespace varn {
namespace {

TEST(SampleTypes, TheTableHoldsEveryTypeOnceWithItsSizes) {
  // type → bytes, bits, class, access flags
  // clang-format off
  const std::map<std::int32_t, std::tuple<std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t>> expected = {
      {1, {4, 32, 2, 3}},  {2, {4, 32, 3, 0}},  {3, {4, 32, 4, 0}},  {10, {4, 32, 1, 0}}, {20, {3, 24, 1, 3}},
      {30, {3, 20, 1, 3}}, {40, {2, 16, 1, 3}}, {50, {1, 8, 1, 3}},  {60, {8, 64, 2, 0}}, {61, {8, 64, 1, 0}},
  };
  // clang-format on
  std::map<std::int32_t, std::tuple<std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t>> actual;
  for (const SampleTypeInfo& row : sampleTypes()) {
    EXPECT_TRUE(actual
                    .emplace(row.type, std::tuple{row.bytesPerSample, row.bitsPerSample,
                                                  static_cast<std::uint32_t>(row.sampleClass), row.accessFlags})
                    .second)
        << "type " << row.type << " twice";
    EXPECT_EQ(findSampleType(row.type), &row);
  }
  EXPECT_EQ(actual, expected);
  for (const std::int32_t outside : {0, 4, 11, 62, 99, -1}) EXPECT_EQ(findSampleType(outside), nullptr) << outside;
}

TEST(SampleTypes, TheDialogOffersEveryTypeButTwentyBitInItsMenuOrder) {
  std::vector<std::int32_t> offered;
  for (const SampleTypeInfo& row : sampleTypes()) {
    if (row.offered) offered.push_back(row.type);
  }
  EXPECT_EQ(offered, (std::vector<std::int32_t>{50, 40, 20, 1, 10, 60, 61, 2, 3}));
}

TEST(SampleTypes, WideTypesAndHostCodes) {
  for (const SampleTypeInfo& row : sampleTypes()) {
    const bool wide =
        row.type == 1 || row.type == 2 || row.type == 3 || row.type == 10 || row.type == 60 || row.type == 61;
    EXPECT_EQ(isWideSampleType(row.type), wide) << row.type;
    EXPECT_EQ(wide, row.bitsPerSample >= 32) << row.type;
  }
  for (const std::int32_t outside : {0, 4, 62, 99, -1}) EXPECT_FALSE(isWideSampleType(outside)) << outside;

  const std::map<std::int32_t, std::int32_t> typeOfCode = {{10, 50}, {20, 40}, {30, 20}, {40, 1},
                                                           {0, 0},   {25, 0},  {41, 0},  {-1, 0}};
  for (const auto& [code, type] : typeOfCode) EXPECT_EQ(sampleTypeOfHostCode(code), type) << "code " << code;
  // Each code stands for a type that the same code announces.
  for (const std::int32_t code : {10, 20, 30, 40}) EXPECT_EQ(hostSampleFormatCode(sampleTypeOfHostCode(code)), code);
}

TEST(SampleTypes, AccessFlagsOfEveryTypeAndOfValuesOutsideTheTable) {
  // clang-format off
  const std::map<std::int32_t, std::uint32_t> cases = {
      {1, 3},  {2, 0},  {3, 0},  {10, 0}, {20, 3}, {30, 3}, {40, 3}, {50, 3},
      {60, 0}, {61, 0}, {0, 3},  {4, 3},  {62, 3}, {99, 3}, {-1, 3},
  };
  // clang-format on
  for (const auto& [type, flags] : cases) EXPECT_EQ(accessFlagsOf(type), flags) << "type " << type;
}

TEST(SampleTypes, TheLayoutThatNamesEachType) {
  struct Case {
    std::int32_t bytes;
    std::int32_t bits;
    std::uint32_t sampleClass;
    std::int32_t type;
  };
  std::vector<Case> cases = {
      // One to three bytes: the bits decide, whatever the class.
      {1, 8, 1, 50},
      {1, 8, 2, 50},
      {1, 16, 1, 0},
      {2, 16, 1, 40},
      {2, 16, 2, 40},
      {2, 8, 1, 0},
      {3, 24, 1, 20},
      {3, 24, 2, 20},
      {3, 20, 1, 30},
      {3, 20, 4, 30},
      {3, 16, 1, 0},
      {3, 32, 1, 0},
      // Four and eight bytes: the class decides, whatever the bits; a class no type names is the float type.
      {4, 32, 1, 10},
      {4, 16, 1, 10},
      {4, 32, 2, 1},
      {4, 32, 3, 2},
      {4, 32, 4, 3},
      {4, 32, 0, 1},
      {4, 32, 5, 1},
      {8, 64, 1, 61},
      {8, 32, 1, 61},
      {8, 64, 2, 60},
      {8, 64, 3, 60},
      {8, 64, 0, 60},
      // No type of that size.
      {0, 0, 1, 0},
      {5, 40, 1, 0},
      {6, 48, 1, 0},
      {16, 128, 2, 0},
      {-4, 32, 1, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(sampleTypeOfLayout(c.bytes, c.bits, c.sampleClass), c.type)
        << c.bytes << " bytes, " << c.bits << " bits, class " << c.sampleClass;
  }
  // Every row is named by its own layout.
  for (const SampleTypeInfo& row : sampleTypes()) {
    EXPECT_EQ(sampleTypeOfLayout(static_cast<std::int32_t>(row.bytesPerSample),
                                 static_cast<std::int32_t>(row.bitsPerSample), row.sampleClass),
              row.type);
  }
}

TEST(SampleTypes, EachSizeHasAtMostOneTypeForTheClassesNoOtherNames) {
  std::set<std::uint32_t> sizes;
  for (const SampleTypeInfo& row : sampleTypes()) {
    if (row.layout == LayoutMatch::kOtherClass) {
      EXPECT_TRUE(sizes.insert(row.bytesPerSample).second) << row.type;
    }
  }
}

TEST(SampleTypes, ThePlugInHasAConverterExactlyForTheTypesItConverts) {
  for (const SampleTypeInfo& row : sampleTypes()) {
    const std::size_t storedBytes = scale::withScale(
        row.type, []<typename Scale>() { return sizeof(typename Scale::Stored); }, std::size_t{0});
    if (row.accessFlags == kAccessConverted) {
      EXPECT_EQ(storedBytes, row.bytesPerSample) << "type " << row.type;
    } else {
      EXPECT_EQ(storedBytes, 0u) << "type " << row.type << " is coded by the host";
    }
  }
  for (const std::int32_t outside : {0, 4, 62, 99}) {
    EXPECT_FALSE(scale::withScale(
        outside, []<typename Scale>() { return true; }, false))
        << outside;
  }
}

}  // namespace
}  // namespace varn
