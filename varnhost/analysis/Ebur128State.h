#pragma once
// A libebur128 state that frees itself, for the stages of stats that measure with it.
#include <ebur128.h>

#include <cstdint>
#include <memory>

namespace varnhost {

struct Ebur128Free {
  void operator()(ebur128_state* state) const { ebur128_destroy(&state); }
};
using Ebur128State = std::unique_ptr<ebur128_state, Ebur128Free>;

// A state for `mode`; throws std::runtime_error when libebur128 takes neither the channels nor the rate.
Ebur128State makeEbur128State(std::int64_t channels, std::uint32_t sampleRate, int mode);

}  // namespace varnhost
