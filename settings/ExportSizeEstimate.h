#pragma once
#include <cstdint>

#include "VarnRequests.h"

namespace varn {

// duration × channels × bytes per sample + the size of every metadata block the host describes + 2048,
// in 64-bit arithmetic. Shared by the export description and the RF64 reserve decision of a new file.
std::int64_t estimateExportSize(varnapi::HostAudioFormat& format, std::uint32_t bytesPerSample);

}  // namespace varn
