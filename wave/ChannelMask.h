#pragma once
#include <array>
#include <cstdint>
#include <vector>

namespace varn {

// Entry k is the host channel label of bit k of a WAVE channel mask. Not in label order.
inline constexpr std::array<std::uint32_t, 18> kChannelMaskLabels{
    100, 101, 102, 103, 104, 105, 107, 108, 106, 109, 110, 111, 112, 114, 113, 115, 117, 116};

inline constexpr std::uint32_t kLabelNone = 0;
inline constexpr std::uint32_t kLabelAmbisonicW = 134;  // first channel of a B-format layout; 135–137 follow

// The labels of the set bits in bit order, cut at channelCount and completed with kLabelNone.
std::vector<std::uint32_t> channelLabelsFromMask(std::uint32_t mask, std::int32_t channelCount);

// The mask bit of a label, searching the table from the start; -1 when the label has no bit.
int channelMaskBit(std::uint32_t label);

}  // namespace varn
