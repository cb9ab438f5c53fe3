/*
 * Turns the null that ebur128_init returns on failure into an exception naming the channels and
 * rate, so callers get a usable state or none.
 */
#include "Ebur128State.h"

#include <stdexcept>
#include <string>

namespace varnhost {

Ebur128State makeEbur128State(std::int64_t channels, std::uint32_t sampleRate, int mode) {
  Ebur128State state(ebur128_init(static_cast<unsigned>(channels), sampleRate, mode));
  if (!state) {
    throw std::runtime_error("libebur128 cannot measure " + std::to_string(channels) + " channels at " +
                             std::to_string(sampleRate) + " Hz");
  }
  return state;
}

}  // namespace varnhost
