#include "tovmediatypes/ChannelLayouts.h"

namespace tovmediatypes {

ChannelLayout CreateStereoChannelLayout() { return {{100}, {101}}; }
ChannelLayout CreateMonoChannelLayout() { return {{102}}; }

}  // namespace tovmediatypes
