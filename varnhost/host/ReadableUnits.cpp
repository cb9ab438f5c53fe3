/*
 * Turns frame counts, seconds and channel labels into short text. A position is split into whole
 * seconds and leftover frames; the seconds go through the same formatter that serves whole-second
 * times, and the milliseconds are appended. Labels come from a fixed table, and no state is kept
 * between calls.
 */
#include "ReadableUnits.h"

#include <array>
#include <cstdio>
#include <utility>

#include "VarnValues.h"

namespace varnhost {

namespace {

constexpr std::uint64_t kSecondsPerMinute = 60;
constexpr std::uint64_t kSecondsPerHour = 3600;

// clang-format off
constexpr std::array<std::pair<std::uint32_t, const char*>, 23> kLabelNames{{
    {varnapi::kLabelNone, "none"},
    {varnapi::kLabelFrontLeft, "FL"}, {varnapi::kLabelFrontRight, "FR"}, {varnapi::kLabelFrontCenter, "FC"},
    {varnapi::kLabelLowFrequency, "LFE"}, {varnapi::kLabelBackLeft, "BL"}, {varnapi::kLabelBackRight, "BR"},
    {varnapi::kLabelBackCenter, "BC"}, {varnapi::kLabelFrontLeftOfCenter, "FLC"},
    {varnapi::kLabelFrontRightOfCenter, "FRC"}, {varnapi::kLabelSideLeft, "SL"}, {varnapi::kLabelSideRight, "SR"},
    {varnapi::kLabelTopCenter, "TC"}, {varnapi::kLabelTopFrontLeft, "TFL"}, {varnapi::kLabelTopFrontRight, "TFR"},
    {varnapi::kLabelTopFrontCenter, "TFC"}, {varnapi::kLabelTopBackLeft, "TBL"},
    {varnapi::kLabelTopBackRight, "TBR"}, {varnapi::kLabelTopBackCenter, "TBC"},
    {varnapi::kLabelAmbisonicW, "W"}, {varnapi::kLabelAmbisonicX, "X"}, {varnapi::kLabelAmbisonicY, "Y"},
    {varnapi::kLabelAmbisonicZ, "Z"},
}};
// clang-format on

}  // namespace

std::string clockTime(std::uint64_t frames, std::uint32_t rate) {
  // Apart, so that no product can overflow: the whole seconds, then the milliseconds of what is left.
  const std::uint64_t seconds = frames / rate;
  // The remainder is below the 32-bit rate, so its product with 1000 fits in 64 bits and the
  // result stays within 0 to 999. For 100000 frames at 44100: 2 seconds and 11800 frames left,
  // 11800000 / 44100 = 267, so 00:00:02.267.
  const std::uint64_t milliseconds = (frames % rate) * 1000 / rate;
  char ms[8];
  std::snprintf(ms, sizeof ms, ".%03u", static_cast<unsigned>(milliseconds));
  return clockSeconds(seconds) + ms;
}

std::string clockSeconds(std::uint64_t seconds) {
  char text[32];
  // The width of two is a minimum, so long durations are not cut: 363725 seconds reads 101:02:05.
  std::snprintf(text, sizeof text, "%02llu:%02u:%02u", static_cast<unsigned long long>(seconds / kSecondsPerHour),
                static_cast<unsigned>(seconds % kSecondsPerHour / kSecondsPerMinute),
                static_cast<unsigned>(seconds % kSecondsPerMinute));
  return text;
}

// A linear scan, so the table needs no particular order.
std::string channelLabelName(std::uint32_t label) {
  for (const auto& [value, name] : kLabelNames) {
    if (value == label) return name;
  }
  return std::to_string(label);
}

}  // namespace varnhost
