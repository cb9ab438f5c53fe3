// Writes the crafted seed corpus (tests/support/FuzzSeeds.h) into a folder for the fuzzer to start from; with
// --large, the large seeds instead, and it prints the length the fuzzer must allow for them.
#include <cstdio>
#include <filesystem>
#include <string_view>

#include "FuzzSeeds.h"
#include "TestFiles.h"

int main(int argc, char** argv) {
  const bool large = argc == 3 && std::string_view(argv[1]) == "--large";
  if (argc != 2 && !large) {
    std::fprintf(stderr, "usage: %s [--large] FOLDER\n", argv[0]);
    return 2;
  }
  const std::filesystem::path folder = argv[argc - 1];
  std::filesystem::create_directories(folder);
  for (const varntest::FuzzSeed& seed : large ? varntest::largeFuzzSeeds() : varntest::fuzzSeeds()) {
    if (large && seed.bytes.size() > varntest::kLargeSeedBytes) {
      std::fprintf(stderr, "%s: the seed %s is larger than %zu bytes\n", argv[0], seed.name.c_str(),
                   varntest::kLargeSeedBytes);
      return 1;
    }
    varntest::writeFile(folder / ("seed-" + seed.name + ".wav"), seed.bytes);
  }
  if (large) std::printf("%zu\n", varntest::kLargeSeedBytes);
  return 0;
}
