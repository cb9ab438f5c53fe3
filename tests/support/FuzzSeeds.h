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

// Seeds of a few megabytes each (at most kLargeSeedBytes), for the fuzzer's second run over large structures:
// hundreds of thousands of data or metadata chunks, a long run of zero bytes, a full "ds64" table. They are made
// when the fuzzer runs, never kept as files.
inline constexpr std::size_t kLargeSeedBytes = std::size_t{4} << 20;
std::vector<FuzzSeed> largeFuzzSeeds();

}  // namespace varntest
