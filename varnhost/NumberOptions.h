#pragma once
// Checks for numeric options that say in plain words what is wrong with the value given: not a number at all,
// not a whole number, or beyond the range the option takes (CLI11 puts the option's name in front).
#include <CLI/CLI.hpp>
#include <cstdint>

namespace varnhost {

// The most channels an option takes: the format chunk holds the count in 16 bits (the plug-in refuses wider
// frames itself).
inline constexpr std::uint32_t kMaxChannelCount = 65535;

CLI::Validator wholeNumberIn(std::int64_t least, std::int64_t greatest);
// Either bound may be infinite: no bound on that side.
CLI::Validator numberIn(double least, double greatest);
// A channel label of the host API: 0 (no position), a speaker 100-117 or an ambisonic channel 134-137. The
// plug-in drops any other without a word, so it is refused here.
CLI::Validator hostChannelLabel();

}  // namespace varnhost
