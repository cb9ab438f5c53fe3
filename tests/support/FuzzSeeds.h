#pragma once
// The fuzzer's seed corpus: one small crafted file for each layout the reader tells apart (sample types,
// plain and extensible format chunks, B-format, RF64 with and without "ds64", several data chunks, pad bytes,
// metadata chunks, data sizes never written, zeros after the data, refusals). The fuzzer starts from them; the
// module tests replay them.
#include <string>
#include <utility>
#include <vector>

#include "WavBuilder.h"

namespace varntest {

struct FuzzSeed {
  std::string name;
  Bytes bytes;
};

std::vector<FuzzSeed> fuzzSeeds();

}  // namespace varntest
