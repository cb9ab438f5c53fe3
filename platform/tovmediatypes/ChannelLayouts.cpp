/*
 * Builds the stereo and mono layouts as label lists, left before right in stereo.
 */
#include "tovmediatypes/ChannelLayouts.h"

#include "VarnValues.h"

namespace tovmediatypes {

ChannelLayout CreateStereoChannelLayout() { return {{varnapi::kLabelFrontLeft}, {varnapi::kLabelFrontRight}}; }
ChannelLayout CreateMonoChannelLayout() { return {{varnapi::kLabelFrontCenter}}; }

}  // namespace tovmediatypes
