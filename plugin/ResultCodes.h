#pragma once
#include <cstdint>

namespace varn {

inline constexpr std::int32_t kResultOk = 0;
inline constexpr std::int32_t kResultFailed = -1;
inline constexpr std::int32_t kResultUnknownSelector = -2;
inline constexpr std::int32_t kResultNotSupported = -3;
inline constexpr std::int32_t kResultBadSampleType = -4;
inline constexpr std::int32_t kResultNoSuchBlock = -5;
inline constexpr std::int32_t kResultBadArgument = -6;
inline constexpr std::int32_t kResultUnsupportedFormat = 9;

}  // namespace varn
