// The fuzzer's crafted seeds, every input it ever found crashing (tests/fixtures/fuzz) and the corpus it keeps
// (tests/fuzz/corpus), replayed through the built module with the fuzzer's own probe: open, file information,
// both kinds of sample read, hostile ranges and metadata reads must all answer as the contract says. Under
// `make asan-test` the sanitizers watch the same calls.
#include <algorithm>
#include <cctype>
#include <filesystem>
#include <gtest/gtest.h>

#include "FuzzSeeds.h"
#include "ImportProbe.h"
#include "ModuleFixture.h"
#include "TestFiles.h"
#include "host/VarnValues.h"

namespace varntest {

namespace {

struct ReplayInput {
  std::string name;
  Bytes bytes;
};

void PrintTo(const ReplayInput& input, std::ostream* out) { *out << input.name; }

std::string inputName(const testing::TestParamInfo<ReplayInput>& input) {
  std::string name = input.param.name;
  for (char& c : name) {
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  }
  return name;
}

std::vector<std::filesystem::path> filesIn(const std::filesystem::path& folder) {
  std::vector<std::filesystem::path> files;
  if (std::filesystem::is_directory(folder)) {
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
      if (entry.is_regular_file() && entry.path().extension() != ".md") files.push_back(entry.path());
    }
  }
  std::sort(files.begin(), files.end());
  return files;
}

const std::filesystem::path kSourceDir = VARNWAV_SOURCE_DIR;

std::vector<ReplayInput> replayInputs() {
  std::vector<ReplayInput> inputs;
  for (FuzzSeed& seed : fuzzSeeds()) inputs.push_back({"seed_" + seed.name, std::move(seed.bytes)});
  for (const auto& file : filesIn(kSourceDir / "tests" / "fixtures" / "fuzz")) {
    inputs.push_back({"found_" + file.filename().string(), readFile(file)});
  }
  return inputs;
}

class FuzzReplay : public ModuleTest, public testing::WithParamInterface<ReplayInput> {};

TEST_P(FuzzReplay, AnswersEveryImportCallAsTheContractSays) {
  startModule();
  ScratchDir scratch;
  const auto path = scratch.path("input.wav");
  writeFile(path, GetParam().bytes);
  const std::vector<std::string> broken =
      probeImport([this](std::uint32_t s, std::uint64_t p, void* r) { return call(s, p, r); }, path.string());
  EXPECT_EQ(broken, std::vector<std::string>{});
  call(varnapi::kSelectorShutDown, 0, nullptr);
}

// The kept corpus in one test: hundreds of inputs, each a few hundred bytes, probed one after another.
class FuzzCorpus : public ModuleTest {};

TEST_F(FuzzCorpus, EveryKeptInputAnswersAsTheContractSays) {
  startModule();
  const std::vector<std::filesystem::path> files = filesIn(kSourceDir / "tests" / "fuzz" / "corpus");
  EXPECT_FALSE(files.empty());
  for (const auto& file : files) {
    const std::vector<std::string> broken =
        probeImport([this](std::uint32_t s, std::uint64_t p, void* r) { return call(s, p, r); }, file.string());
    EXPECT_EQ(broken, std::vector<std::string>{}) << file.filename();
  }
  call(varnapi::kSelectorShutDown, 0, nullptr);
}

INSTANTIATE_TEST_SUITE_P(SeedsAndFoundInputs, FuzzReplay, testing::ValuesIn(replayInputs()), inputName);

}  // namespace
}  // namespace varntest
