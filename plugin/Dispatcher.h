#pragma once
#include <cstdint>

#include "plugin/VarnWavInterface.h"

namespace varn {

// Checks the selector's arguments, takes the message sink where the selector has one, makes the request calls
// that come before and after the operation, and calls it.
std::int32_t dispatch(VarnWavInterface& plugin, std::uint32_t selector, std::uint64_t parameter, void* request);

}  // namespace varn
