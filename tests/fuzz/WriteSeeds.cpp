// Writes the crafted seed corpus (tests/support/FuzzSeeds.h) into a folder for the fuzzer to start from.
#include <cstdio>
#include <filesystem>

#include "FuzzSeeds.h"
#include "TestFiles.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
    return 2;
  }
  const std::filesystem::path folder = argv[1];
  std::filesystem::create_directories(folder);
  for (const varntest::FuzzSeed& seed : varntest::fuzzSeeds()) {
    varntest::writeFile(folder / ("seed-" + seed.name + ".wav"), seed.bytes);
  }
  return 0;
}
