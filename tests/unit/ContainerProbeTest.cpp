// varnhost's container probe walks the chunks on its own (a host links no plug-in code), so it is held here to
// the plug-in's walk: over every fuzz seed, every input the fuzzer found and the corpus it keeps, the probe
// counts the data chunks the plug-in's scan lists, and it ends on any bytes.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>

#include "ContainerProbe.h"
#include "FuzzSeeds.h"
#include "TestFiles.h"
#include "wave/LittleEndian.h"
#include "wave/RiffChunkReader.h"

namespace {

using namespace varntest;

std::vector<std::filesystem::path> filesIn(const std::filesystem::path& folder) {
  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    if (entry.is_regular_file() && entry.path().extension() != ".md") files.push_back(entry.path());
  }
  return files;
}

// The data chunks the plug-in's scan lists; nothing when the scan refuses the file (the host probes only a
// file the plug-in opened).
std::optional<std::uint64_t> listedDataChunks(const std::filesystem::path& path) {
  const varn::RiffChunkReader reader(tovcore::File(tovcore::UTF8ToUTF16(path.string())), false);
  if (reader.status() != varn::RiffChunkReader::kScanned) return std::nullopt;
  return varn::chunksWithId(reader.chunks(), varn::kIdData).size();
}

TEST(ContainerProbe, CountsTheDataChunksThePlugInListsOverEveryFuzzInput) {
  ScratchDir scratch;
  std::vector<std::filesystem::path> inputs;
  for (const FuzzSeed& seed : fuzzSeeds()) {
    inputs.push_back(scratch.path(seed.name + ".wav"));
    writeFile(inputs.back(), seed.bytes);
  }
  const std::filesystem::path source = VARNWAV_SOURCE_DIR;
  for (const auto& folder : {source / "tests" / "fuzz" / "corpus", source / "tests" / "fixtures" / "fuzz"}) {
    const std::vector<std::filesystem::path> found = filesIn(folder);
    inputs.insert(inputs.end(), found.begin(), found.end());
  }
  ASSERT_GT(inputs.size(), 400u);
  std::size_t compared = 0;
  for (const auto& input : inputs) {
    const std::optional<std::uint64_t> listed = listedDataChunks(input);
    if (!listed) continue;
    ++compared;
    EXPECT_EQ(varnhost::probeContainer(input.string()).dataChunks, *listed) << input.filename();
  }
  EXPECT_GT(compared, 300u);
}

}  // namespace
