#pragma once
#include <cstdint>
#include <vector>

#include "VarnValues.h"

namespace varn {

using varnapi::kChannelMaskLabels;  // entry k: the label of mask bit k
using varnapi::kLabelAmbisonicW;    // first channel of a B-format layout; X, Y, Z follow
using varnapi::kLabelNone;

// The labels of the set bits in bit order, cut at channelCount and completed with kLabelNone.
std::vector<std::uint32_t> channelLabelsFromMask(std::uint32_t mask, std::int32_t channelCount);

// The mask bit of a label, searching the table from the start; -1 when the label has no bit.
int channelMaskBit(std::uint32_t label);

}  // namespace varn
