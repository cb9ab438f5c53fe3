#pragma once
// Checks for numeric options that say in plain words what is wrong with the value given: not a number at all,
// not a whole number, or beyond the range the option takes (CLI11 puts the option's name in front).
#include <CLI/CLI.hpp>
#include <cstdint>

namespace varnhost {

CLI::Validator wholeNumberIn(std::int64_t least, std::int64_t greatest);
// Either bound may be infinite: no bound on that side.
CLI::Validator numberIn(double least, double greatest);

}  // namespace varnhost
