// A record of what the module writes and reads, for the Linux and the Windows builds to be compared by
// `make windows-check`: each sample type exported in three channel layouts (the files themselves), and every
// corpus file and crafted seed read back as samples (a line each: the open's result, the channels, the frames
// and a hash of the first frames as 32-bit float). Both builds write cross-check/ in their build folder; the two
// folders must be byte for byte the same.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "ExportFixture.h"
#include "FuzzSeeds.h"
#include "host/OpenedFile.h"

namespace varntest {
namespace {

namespace fs = std::filesystem;

using CrossPlatform = ExportTest;

const fs::path kRecord = fs::path(VARNWAV_BINARY_DIR) / "cross-check";
// Enough to cover every corpus file's samples; a file that claims more is hashed over its first frames.
constexpr std::int64_t kMaxFramesHashed = std::int64_t{1} << 16;
constexpr std::int64_t kExportFrames = 37;

std::uint64_t fnv1a(const void* bytes, std::size_t length, std::uint64_t hash = 0xcbf29ce484222325ull) {
  const auto* b = static_cast<const std::uint8_t*>(bytes);
  for (std::size_t i = 0; i < length; ++i) hash = (hash ^ b[i]) * 0x100000001b3ull;
  return hash;
}

std::vector<fs::path> corpusFiles() {
  std::vector<fs::path> files;
  for (const auto& entry : fs::directory_iterator(fs::path(VARNWAV_SOURCE_DIR) / "tests" / "fuzz" / "corpus")) {
    if (entry.is_regular_file()) files.push_back(entry.path());
  }
  std::sort(files.begin(), files.end());
  return files;
}

TEST_F(CrossPlatform, RecordsEveryTypesExportAndTheSamplesOfEveryCorpusFile) {
  fs::remove_all(kRecord);
  fs::create_directories(kRecord);

  const std::vector<std::pair<std::string, std::vector<std::uint32_t>>> layouts = {
      {"stereo", {0, 0}}, {"5.1", {100, 101, 102, 103, 104, 105}}, {"b-format", {134, 135, 136, 137}}};
  for (const std::int32_t type : {1, 2, 3, 10, 20, 30, 40, 50, 60, 61}) {
    for (const auto& [layout, list] : layouts) {
      SCOPED_TRACE("type " + std::to_string(type) + ", " + layout);
      format.settingsText = u"SampleType:0:" + varnhost::utf16(std::to_string(type)) + u";";
      format.sampleFormatCode = 0;
      labels(list);
      std::vector<std::vector<float>> channels(list.size());
      for (std::size_t c = 0; c < channels.size(); ++c) {
        for (std::int64_t f = 0; f < kExportFrames; ++f) {
          channels[c].push_back(static_cast<float>((f * 7 + static_cast<std::int64_t>(c) * 13) % 41 - 20) / 21.0f);
        }
      }
      const Started s = start(kRecord / ("export-" + std::to_string(type) + "-" + layout + ".wav"));
      ASSERT_EQ(s.result, varnapi::kResultOk) << messages();
      ASSERT_EQ(writeAsHost(s, type, 0, channels), varnapi::kResultOk) << messages();
      ASSERT_EQ(finish(s.handle), varnapi::kResultOk) << messages();
    }
  }

  std::ofstream record(kRecord / "corpus.txt", std::ios::binary);
  std::vector<std::pair<std::string, Bytes>> inputs;
  for (const fs::path& file : corpusFiles()) inputs.emplace_back(file.filename().string(), readFile(file));
  for (FuzzSeed& seed : fuzzSeeds()) inputs.emplace_back("seed-" + seed.name, std::move(seed.bytes));
  const fs::path input = scratch.path("input.wav");
  for (const auto& [name, bytes] : inputs) {
    writeFile(input, bytes);
    const auto moduleCall = [this](std::uint32_t selector, std::uint64_t parameter, void* request) {
      return call(selector, parameter, request);
    };
    varnhost::OpenedFile file(moduleCall, sink, input.string());
    record << name << ' ' << file.result();
    if (file.isOpen()) {
      const std::int64_t frames = std::min(file.frames(), kMaxFramesHashed);
      std::vector<float> samples(static_cast<std::size_t>(std::max<std::int64_t>(frames * file.channels(), 0)));
      const std::int32_t read = frames > 0 ? file.readFrames(0, frames, samples.data()) : 0;
      record << ' ' << file.channels() << ' ' << file.frames() << ' ' << read << ' ' << std::hex
             << fnv1a(samples.data(), samples.size() * sizeof(float)) << std::dec;
    }
    record << '\n';
  }
  EXPECT_TRUE(record.good());
}

}  // namespace
}  // namespace varntest
