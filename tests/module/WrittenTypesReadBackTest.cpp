// Every sample type the plug-in writes, exported through selectors 17 to 19 and opened again through 5 to 8:
// the file must come back as the same type with the same samples, in the plain and the extensible format
// chunk alike (mono, stereo, 5.1 and nine channels, with and without speaker positions, and B-format).
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "ExportFixture.h"
#include "host/VarnValues.h"

namespace varntest {
namespace {

using WrittenTypesReadBack = ExportTest;
using Labels = std::vector<std::uint32_t>;

constexpr std::uint32_t kAccessStored = 3;

struct WrittenType {
  std::int32_t sampleType;
  std::size_t sampleBytes;
  bool converted;  // the host hands and takes 32-bit floats
};

// Stored types take the host's own encoding; the rest are converted from and to float by the plug-in.
// clang-format off
const std::vector<WrittenType> kTypes = {
    {1, 4, false}, {2, 4, true}, {3, 4, true}, {10, 4, true}, {20, 3, false},
    {30, 3, false}, {40, 2, false}, {50, 1, false}, {60, 8, true}, {61, 8, true},
};
// clang-format on

struct LabelSet {
  const char* name;
  Labels labels;
};

// No positions give the plain format chunk (apart from the host's own stereo and mono layouts); positions in
// mask order and B-format give the extensible one, where the legacy 16.8 marker follows the 22 extra bytes.
// clang-format off
const std::vector<LabelSet> kLabelSets = {
    {"mono without a position", {0}},
    {"mono front centre", {102}},
    {"mono front left", {100}},
    {"stereo without positions", {0, 0}},
    {"stereo front left and right", {100, 101}},
    {"front left and centre", {100, 102}},
    {"six channels without positions", Labels(6, 0)},
    {"5.1", {100, 101, 102, 103, 104, 105}},
    {"nine channels without positions", Labels(9, 0)},
    {"nine positions in mask order", {100, 101, 102, 103, 104, 105, 107, 108, 106}},
    {"B-format", {134, 135, 136, 137}},
};
// clang-format on

constexpr std::int64_t kFrames = 3;

// Frame f of channel c: exact in every type, inside full scale, distinct per channel and frame, of both signs.
float sampleValue(std::size_t channel, std::int64_t frame) {
  const float magnitude = static_cast<float>(channel + 1) / 32.0f + static_cast<float>(frame) / 8.0f;
  return frame % 2 == 1 ? -magnitude : magnitude;
}

// Stored samples as the host hands them: distinct bytes per channel and frame.
Bytes storedChannel(std::size_t channel, std::size_t sampleBytes) {
  Bytes bytes;
  for (std::int64_t frame = 0; frame < kFrames; ++frame) {
    for (std::size_t i = 0; i < sampleBytes; ++i) {
      bytes.push_back(static_cast<std::uint8_t>(0x10 * (channel + 1) + 4 * frame + i));
    }
  }
  return bytes;
}

TEST_F(WrittenTypesReadBack, EveryTypeReadsBackAsWritten) {
  for (const WrittenType& type : kTypes) {
    for (const LabelSet& set : kLabelSets) {
      SCOPED_TRACE("type " + std::to_string(type.sampleType) + ", " + set.name);
      const std::size_t channels = set.labels.size();
      format.settingsText = u"SampleType:0:" + varnhost::utf16(std::to_string(type.sampleType)) + u";";
      format.sampleFormatCode = 0;  // the settings decide the type
      labels(set.labels);

      std::vector<std::vector<float>> floats(channels);
      std::vector<Bytes> stored(channels);
      std::vector<const void*> buffers;
      for (std::size_t c = 0; c < channels; ++c) {
        for (std::int64_t f = 0; f < kFrames; ++f) floats[c].push_back(sampleValue(c, f));
        stored[c] = storedChannel(c, type.sampleBytes);
        buffers.push_back(type.converted ? static_cast<const void*>(floats[c].data()) : stored[c].data());
      }
      const auto path = scratch.path("type-" + std::to_string(type.sampleType) + ".wav");
      const std::uint64_t writing = started(path);
      ASSERT_NE(writing, 0u);
      ASSERT_EQ(write(writing, 0, kFrames, buffers), varnapi::kResultOk) << messages();
      ASSERT_EQ(finish(writing), varnapi::kResultOk) << messages();

      varnhost::HostOpenFile open(path.u16string());
      ASSERT_EQ(call(varnapi::kSelectorOpenForReading, 0, &open), varnapi::kResultOk);
      EXPECT_EQ(open.sampleAccessFlags, type.converted ? 0u : kAccessStored);
      varnhost::HostFormat info;
      ASSERT_EQ(call(varnapi::kSelectorGetFileInfo, open.handle, &info), varnapi::kResultOk);
      EXPECT_EQ(info.channelCount, static_cast<std::int64_t>(channels));
      EXPECT_EQ(info.duration, kFrames);
      EXPECT_EQ(utf8(info.settingsText),
                "Compression:0:0;LargeFileSupport:0:0;SampleType:0:" + std::to_string(type.sampleType) + ";");

      if (type.converted) {
        std::vector<std::vector<float>> got(channels, std::vector<float>(kFrames, 99.0f));
        varnhost::HostReadSamples read;
        read.frameCount = kFrames;
        for (auto& channel : got) read.buffers.push_back(channel.data());
        ASSERT_EQ(call(varnapi::kSelectorReadSamples, open.handle, &read), varnapi::kResultOk);
        EXPECT_EQ(got, floats);
      } else {
        Bytes interleaved;
        for (std::int64_t f = 0; f < kFrames; ++f) {
          for (std::size_t c = 0; c < channels; ++c) {
            const auto first = stored[c].begin() + static_cast<std::ptrdiff_t>(f * type.sampleBytes);
            interleaved.insert(interleaved.end(), first, first + static_cast<std::ptrdiff_t>(type.sampleBytes));
          }
        }
        Bytes got(interleaved.size(), 0xEE);
        varnhost::HostReadSampleBytes read;
        read.byteCount = static_cast<std::int64_t>(got.size());
        read.destination = got.data();
        ASSERT_EQ(call(varnapi::kSelectorReadStoredSamples, open.handle, &read), varnapi::kResultOk);
        EXPECT_EQ(got, interleaved);
      }
      EXPECT_EQ(call(varnapi::kSelectorCloseHandle, open.handle, nullptr), varnapi::kResultOk);
    }
  }
}

}  // namespace
}  // namespace varntest
