// The sample-type table and the rules derived from it, checked as invariants over every row rather than against a
// copy of the table (the built module's tests hold each type's values in the host's words): each row round-trips
// through a new file and its reading, the host codes agree with the rows, the dialog lists exactly the offered
// rows, and the converters and the table agree on which types the plug-in converts.
#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "ModuleFixture.h"
#include "TestFiles.h"
#include "WavBuilder.h"
#include "convert/SampleScale.h"
#include "host/VarnValues.h"
#include "settings/VarnWavPrivateSettings.h"
#include "tovcore/Text.h"
#include "tovui/ScriptedPresenter.h"
#include "wave/SampleLayout.h"
#include "wave/SampleTypes.h"
#include "wave/WaveFileReader.h"
#include "wave/WaveFileWriter.h"

namespace varn {
namespace {

const std::vector<std::int32_t> kOutsideTheTable = {0, 4, 11, 62, 99, -1};
const std::vector<std::int32_t> kHostCodes = {kHostFormat8Bit, kHostFormat16Bit, kHostFormat24Bit, kHostFormatFloat32};

TEST(SampleTypes, EveryRowIsFoundByItsOwnTypeAndNoOtherValueIsInTheTable) {
  std::set<std::int32_t> seen;
  for (const SampleTypeInfo& row : sampleTypes()) {
    EXPECT_TRUE(seen.insert(row.type).second) << "type " << row.type << " twice";
    EXPECT_EQ(findSampleType(row.type), &row);
  }
  for (const std::int32_t outside : kOutsideTheTable) EXPECT_EQ(findSampleType(outside), nullptr) << outside;
}

// What a file of the row's type reads back as, written through the container's writer.
struct ReadBack {
  std::int32_t type = kSampleTypeNone;
  std::int32_t bytesPerSample = 0;
  std::int32_t bitsPerSample = 0;
  std::uint32_t sampleClass = 0;
};

ReadBack writeAndRead(const SampleTypeInfo& row, const std::vector<std::uint32_t>& labels,
                      const std::filesystem::path& path) {
  const auto channels = static_cast<std::uint32_t>(labels.size());
  auto created = createWaveFileForWriting(path.u16string(), 48000, channels, row.bytesPerSample, row.bitsPerSample,
                                          row.sampleClass, labels, false);
  EXPECT_TRUE(created.ok());
  if (!created.ok()) return {};
  const std::unique_ptr<WaveFileWriter> writer = created.take();
  const varntest::Bytes frame = varntest::filled(channels * row.bytesPerSample, 0x11);
  EXPECT_TRUE(writer->writeSampleBytes(0, static_cast<std::int32_t>(frame.size()), frame.data()));
  EXPECT_TRUE(writer->endDataChunk());
  EXPECT_TRUE(writer->completeFile());
  auto opened = openWaveFileForReading(path.u16string(), false);
  EXPECT_TRUE(opened.ok());
  if (!opened.ok()) return {};
  const auto file = opened.take();
  const SampleLayout& layout = file->layout();
  return {sampleTypeOf(layout), layout.bytesPerSample, layout.bitsPerSample, layout.sampleClass};
}

TEST(SampleTypes, EveryRowRoundTripsThroughANewFileAndItsReading) {
  varntest::ScratchDir scratch;
  // A plain stereo chunk, and the extensible chunk of an ambisonic B-format file.
  const std::vector<std::vector<std::uint32_t>> layouts = {{100, 101}, {134, 135, 136, 137}};
  for (const SampleTypeInfo& row : sampleTypes()) {
    for (const std::vector<std::uint32_t>& labels : layouts) {
      SCOPED_TRACE("type " + std::to_string(row.type) + ", " + std::to_string(labels.size()) + " channels");
      const ReadBack back = writeAndRead(row, labels, scratch.path("round.wav"));
      EXPECT_EQ(back.type, row.type);
      EXPECT_EQ(back.bytesPerSample, static_cast<std::int32_t>(row.bytesPerSample));
      EXPECT_EQ(back.bitsPerSample, static_cast<std::int32_t>(row.bitsPerSample));
      EXPECT_EQ(back.sampleClass, row.sampleClass);
    }
  }
}

TEST(SampleTypes, EachHostCodeMeansTheOneRowMarkedForItAndAnnouncesIt) {
  for (const std::int32_t code : kHostCodes) {
    const SampleTypeInfo* meant = findSampleType(sampleTypeOfHostCode(code));
    ASSERT_NE(meant, nullptr) << "code " << code;
    EXPECT_TRUE(meant->isTypeOfHostCode) << "code " << code;
    EXPECT_EQ(hostSampleFormatCode(meant->type), code);
  }
  for (const std::int32_t other : {0, 1, 25, 39, 41, 50, -1}) {
    EXPECT_EQ(sampleTypeOfHostCode(other), kSampleTypeNone) << "code " << other;
  }
}

TEST(SampleTypes, EveryRowTravelsUnderAHostCodeWhoseBuffersHoldItsSamples) {
  for (const SampleTypeInfo& row : sampleTypes()) {
    SCOPED_TRACE("type " + std::to_string(row.type));
    EXPECT_EQ(hostSampleFormatCode(row.type), row.hostFormatCode);
    EXPECT_EQ(accessFlagsOf(row.type), row.accessFlags);
    EXPECT_EQ(exchangedAsHostFloat(row.type), row.hostFormatCode == kHostFormatFloat32);
    const SampleTypeInfo* meant = findSampleType(sampleTypeOfHostCode(row.hostFormatCode));
    ASSERT_NE(meant, nullptr);
    if (row.accessFlags == kAccessStored) {
      // The host hands over the stored items in the containers of the type its code means.
      EXPECT_EQ(meant->bytesPerSample, row.bytesPerSample);
    } else {
      EXPECT_EQ(row.hostFormatCode, kHostFormatFloat32) << "the plug-in converts from and to float";
    }
    // Reconciling with the row's own code keeps it exactly when the code means it or keeps every float type.
    VarnWavPrivateSettings settings;
    settings.setSampleType(row.type);
    settings.reconcileSampleType(row.hostFormatCode);
    EXPECT_EQ(settings.sampleType() == row.type, row.isTypeOfHostCode || row.hostFormatCode == kHostFormatFloat32);
  }
  for (const std::int32_t outside : kOutsideTheTable) {
    EXPECT_FALSE(exchangedAsHostFloat(outside)) << outside;
    EXPECT_EQ(accessFlagsOf(outside), kAccessStored) << outside;
    EXPECT_EQ(hostSampleFormatCode(outside), kHostFormatFloat32) << outside;
  }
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

TEST(SampleTypes, TheTestsUnsupportedLayoutStaysWithoutAType) {
  EXPECT_EQ(sampleTypeOfLayout(varntest::kUnsupportedBytesPerSample, varntest::kUnsupportedBits, kSampleClassInteger),
            kSampleTypeNone)
      << "a sample type now names the tests' unsupported example: choose another in tests/support/WavBuilder.h";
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
  for (const std::int32_t outside : kOutsideTheTable) {
    EXPECT_FALSE(scale::withScale(
        outside, []<typename Scale>() { return true; }, false))
        << outside;
  }
}

// The dialog of the built module, for each of the host's codes: its items are the offered rows' names in table
// order, each enabled exactly when the settings rule makes it selectable.
class SampleTypesDialog : public varntest::ModuleTest {};

TEST_F(SampleTypesDialog, ListsExactlyTheOfferedRowsInTheirOrder) {
  startModule();
  std::vector<std::u16string> names;
  for (const SampleTypeInfo& row : sampleTypes()) {
    if (row.offered) names.push_back(sampleTypeName(row.type));
  }
  for (const std::int32_t code : kHostCodes) {
    SCOPED_TRACE("code " + std::to_string(code));
    varnhost::HostFormat format(&log);
    format.sampleFormatCode = code;
    varnhost::HostSettingsDialog request(&format, &log);
    tovui::ui::ScriptedPresenter user;
    {
      const tovui::ui::ScopedDialogPresenter shown(&user);
      ASSERT_EQ(call(varnapi::kSelectorEditSettings, 0, &request), varnapi::kResultOk);
    }
    ASSERT_EQ(user.shown.size(), 1u);
    const tovui::ui::PopupSnapshot& popup = user.shown[0].Popup("SampleTypePopupID");
    EXPECT_EQ(popup.items, names);
    VarnWavPrivateSettings settings;
    settings.reconcileSampleType(code);
    std::vector<bool> selectable;
    for (const SampleTypeInfo& row : sampleTypes()) {
      if (row.offered) selectable.push_back(settings.isSampleTypeSelectable(static_cast<std::uint32_t>(row.type)));
    }
    EXPECT_EQ(popup.enabled, selectable);
  }
  EXPECT_EQ(call(varnapi::kSelectorShutDown, 0, nullptr), varnapi::kResultOk);
}

}  // namespace
}  // namespace varn
