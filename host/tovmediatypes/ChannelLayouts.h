#pragma once
#include <cstdint>
#include <vector>
#include "tovcore/Api.h"

namespace tovmediatypes {

struct AudioChannelDescription {
  std::uint32_t label;  // host channel label: 0 no position, 100–117 speaker positions, 134–137 ambisonic
};

using ChannelLayout = std::vector<AudioChannelDescription>;

TOV_API ChannelLayout CreateStereoChannelLayout();  // front left, front right
TOV_API ChannelLayout CreateMonoChannelLayout();    // front center

}  // namespace tovmediatypes
