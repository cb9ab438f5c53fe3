/*
 * Translates between channel mask bits and speaker labels through one shared table, whose index is
 * the bit number.
 */
#include "wave/ChannelMask.h"

namespace varn {

std::vector<std::uint32_t> channelLabelsFromMask(std::uint32_t mask, std::int32_t channelCount) {
  std::vector<std::uint32_t> labels;
  const std::size_t wanted = channelCount > 0 ? static_cast<std::size_t>(channelCount) : 0;
  for (std::size_t bit = 0; bit < kChannelMaskLabels.size() && labels.size() < wanted; ++bit) {
    if ((mask >> bit) & 1u) labels.push_back(kChannelMaskLabels[bit]);
  }
  // Mask 0x5 with four channels gives the labels of bits 0 and 2, then kLabelNone twice.
  labels.resize(wanted, kLabelNone);
  return labels;
}

int channelMaskBit(std::uint32_t label) {
  for (std::size_t bit = 0; bit < kChannelMaskLabels.size(); ++bit) {
    if (kChannelMaskLabels[bit] == label) return static_cast<int>(bit);
  }
  return -1;
}

}  // namespace varn
