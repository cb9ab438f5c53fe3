#pragma once
#include <cstdint>

#include "VarnRequests.h"

namespace varn {

// duration × channels × bytes per sample + the size of every metadata block the host describes + 2048, in 64-bit
// arithmetic. Shared by the export description and the RF64 reserve decision of a new file.
//
// The host's numbers are not trusted: a negative duration or block size counts as 0, and a product or sum beyond
// the i64 range saturates at INT64_MAX. So the result is always in [2048, INT64_MAX], and an absurd request reads
// as "very large" (a new file then reserves room for RF64) instead of wrapping to a small or negative size.
//
// Asks the host in this order: getDuration, getChannelCount, getMetadataBlockCount, getMetadataBlockInfo(0…).
std::int64_t estimateExportSize(varnapi::HostAudioFormat& format, std::uint32_t bytesPerSample);

// The same for a caller that has already asked for the duration and channel count: only the metadata blocks are
// read from the host (getMetadataBlockCount, then getMetadataBlockInfo for each index).
std::int64_t estimateExportSize(varnapi::HostAudioFormat& format, std::int64_t duration, std::uint64_t channelCount,
                                std::uint32_t bytesPerSample);

}  // namespace varn
