#pragma once
// Numbers as people read them: a position or duration as hh:mm:ss.mmm, a channel label by its short name.
#include <cstdint>
#include <string>

namespace varnhost {

// `frames` at `rate` frames a second as hh:mm:ss.mmm, the milliseconds rounded down (a position never reads as
// later than it is); hours go past 24. rate must not be 0.
std::string clockTime(std::uint64_t frames, std::uint32_t rate);
// Whole seconds as hh:mm:ss, for the ticks of a time axis.
std::string clockSeconds(std::uint64_t seconds);

// The short name of a host channel label: FL FR FC LFE BL BR … for speakers, W X Y Z for B-format, "none" for a
// channel without a position, the number itself for a label this host does not know.
std::string channelLabelName(std::uint32_t label);

}  // namespace varnhost
