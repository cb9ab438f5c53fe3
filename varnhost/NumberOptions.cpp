/*
 * Builds validators for command-line numbers, each a lambda that returns an empty string to accept
 * the text and a message to refuse it. The text itself is left as typed. The order of the checks
 * decides the message: form first, range after, so a range message quotes only text that parsed as
 * a number. hostChannelLabel runs the whole-number check before it looks at the label's value.
 */
#include "NumberOptions.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <sstream>
#include <string>

#include "VarnValues.h"

namespace varnhost {

namespace {

// A stream writes a bound without trailing zeros: 0.5 gives "0.5", where std::to_string would give
// "0.500000".
std::string shown(double value) {
  std::ostringstream out;
  out << value;
  return out.str();
}

std::string rangeWords(const std::string& value, const std::string& least, const std::string& greatest, bool below) {
  if (below) return value + " is less than " + least + ", the least it can be";
  return value + " is more than " + greatest + ", the most it can be";
}

}  // namespace

CLI::Validator wholeNumberIn(std::int64_t least, std::int64_t greatest) {
  return CLI::Validator(
      [least, greatest](std::string& text) -> std::string {
        std::int64_t value = 0;
        const char* end = text.data() + text.size();
        const auto [stop, error] = std::from_chars(text.data(), end, value);
        // A number too large for 64 bits still moves stop to the end, so it passes here and is
        // settled below by its sign.
        if (text.empty() || stop != end) {
          double number = 0;
          std::istringstream in(text);
          // "12.5" stops at the point but reads in full as a double, so it is called not whole;
          // "12x" leaves an x unread and is no number.
          if (in >> number && in.eof()) return "'" + text + "' is not a whole number";
          return "'" + text + "' is not a number";
        }
        // from_chars leaves value at 0 when the number overflows, so comparing it would mislead; a
        // leading minus then means below, anything else above.
        const bool below = error == std::errc::result_out_of_range ? text[0] == '-' : value < least;
        const bool above = error == std::errc::result_out_of_range ? text[0] != '-' : value > greatest;
        if (below || above) {
          return rangeWords(text, std::to_string(least), std::to_string(greatest), below);
        }
        return "";
      },
      "", "whole number in range");
}

CLI::Validator numberIn(double least, double greatest) {
  return CLI::Validator(
      [least, greatest](std::string& text) -> std::string {
        double value = 0;
        std::istringstream in(text);
        // The classic locale keeps the point as the decimal sign whatever the global locale is.
        in.imbue(std::locale::classic());
        // Without the eof test "3dB" would pass as 3.
        if (text.empty() || !(in >> value) || !in.eof() || !std::isfinite(value)) {
          return "'" + text + "' is not a number";
        }
        if (value < least || value > greatest) return rangeWords(text, shown(least), shown(greatest), value < least);
        return "";
      },
      "", "number in range");
}

CLI::Validator hostChannelLabel() {
  return CLI::Validator(
      [](std::string& text) -> std::string {
        // This must come first: it leaves only digits that fit 32 bits, so stoull cannot throw and
        // the cast loses nothing.
        if (std::string problem = wholeNumberIn(0, 0xFFFFFFFF)(text); !problem.empty()) return problem;
        const auto label = static_cast<std::uint32_t>(std::stoull(text));
        const auto& speakers = varnapi::kChannelMaskLabels;
        const bool known = label == varnapi::kLabelNone ||
                           std::find(speakers.begin(), speakers.end(), label) != speakers.end() ||
                           (label >= varnapi::kLabelAmbisonicW && label <= varnapi::kLabelAmbisonicZ);
        if (known) return "";
        return "'" + text +
               "' is no channel label the host knows: 0 (no position), 100 to 117 (speakers: 100 front left, "
               "101 front right, 102 front centre, ...), 134 to 137 (ambisonic W, X, Y, Z)";
      },
      "", "channel label");
}

}  // namespace varnhost
