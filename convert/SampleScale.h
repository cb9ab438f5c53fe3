#pragma once
// The scale convention between the stored sample types the plug-in converts and the host's 32-bit float with
// full scale ±1.0. Both directions live here so that they cannot drift apart:
//
//   type  stored item            to float                                   from float
//   10    signed 32-bit int      (float)x * 2^-31 in single precision       (double)x * 2^31, clamped to
//                                                                           [-2^31, 2^31-1], truncated
//   2     float, full scale 2^15 x * 2^-15 in single precision              x * 2^15 in single precision
//   3     float, full scale 2^23 x * 2^-23 in single precision              x * 2^23 in single precision
//   60    double                 narrowed to float (nearest; inf beyond)    widened to double
//   61    signed 64-bit int      (double)x * 2^-63 in double, narrowed      (double)x * 2^63, clamped to
//                                                                           [-2^63, 2^63-1024], truncated
//
// Nothing clamps on the way to float: a legacy float beyond full scale stays beyond ±1.0. On the way back
// only the integer types clamp, to the largest doubles that still fit (2^63-1 has no double; 2^63-1024 is the
// largest below 2^63). There is no dither. A NaN becomes 0 in the integer types: it must never reach the
// float-to-integer conversion, whose result would be undefined.
#include <cstdint>
#include <type_traits>
#include <utility>

#include "wave/SampleTypes.h"

namespace varn::scale {

inline constexpr float kSInt32ToFloat = 0x1p-31f;    // 4.656612873077393e-10
inline constexpr float kLegacy16ToFloat = 0x1p-15f;  // 3.0517578125e-05
inline constexpr float kLegacy24ToFloat = 0x1p-23f;  // 1.1920928955078125e-07
inline constexpr double kSInt64ToFloat = 0x1p-63;    // 1.0842021724855044e-19

inline constexpr float kFloatToLegacy16 = 32768.0f;
inline constexpr float kFloatToLegacy24 = 8388608.0f;
inline constexpr float kFloatToSInt32 = 2147483648.0f;
inline constexpr float kSInt32Min = -2147483648.0f;
inline constexpr float kSInt32BelowMax = 2147483520.0f;  // the largest float below 2^31
inline constexpr double kFloatToSInt64 = 9223372036854775808.0;
inline constexpr double kSInt64Max = 9223372036854774784.0;  // 2^63 - 1024
inline constexpr double kSInt64Min = -9223372036854775808.0;

// NaN to 0, then into [lo, hi]; written as selects so that the loops stay branch-free.
inline double clampOrZero(double d, double lo, double hi) {
  d = d == d ? d : 0.0;
  d = d > hi ? hi : d;
  return d < lo ? lo : d;
}

// One stored item type with its sample type and its rule in each direction.
struct SInt32 {
  static constexpr std::int32_t kType = kSInt32;
  using Stored = std::int32_t;
  static float toFloat(Stored x) { return static_cast<float>(x) * kSInt32ToFloat; }
  // The rule in double of the table above, computed in single precision, with twice the values in a vector
  // register: x × 2^31 is exact in float too (or beyond both limits), every float below 2^31 truncates to the
  // same integer, and none lies between 2^31 − 1 and 2^31, so the same values clamp.
  static Stored fromFloat(float x) {
    const float y = x * kFloatToSInt32;
    float limited = y < kSInt32Min ? kSInt32Min : y;
    limited = limited > kSInt32BelowMax ? kSInt32BelowMax : limited;
    limited = y == y ? limited : 0.0f;
    const auto truncated = static_cast<Stored>(limited);
    return y >= kFloatToSInt32 ? INT32_MAX : truncated;
  }
};
struct Float3232768 {
  static constexpr std::int32_t kType = kFloat3232768;
  using Stored = float;
  static float toFloat(Stored x) { return x * kLegacy16ToFloat; }
  static Stored fromFloat(float x) { return x * kFloatToLegacy16; }
};
struct Float328388608 {
  static constexpr std::int32_t kType = kFloat328388608;
  using Stored = float;
  static float toFloat(Stored x) { return x * kLegacy24ToFloat; }
  static Stored fromFloat(float x) { return x * kFloatToLegacy24; }
};
struct Float64 {
  static constexpr std::int32_t kType = kFloat64;
  using Stored = double;
  static float toFloat(Stored x) { return static_cast<float>(x); }
  static Stored fromFloat(float x) { return static_cast<Stored>(x); }
};
struct SInt64 {
  static constexpr std::int32_t kType = kSInt64;
  using Stored = std::int64_t;
  static float toFloat(Stored x) { return static_cast<float>(static_cast<double>(x) * kSInt64ToFloat); }
  static Stored fromFloat(float x) {
    return static_cast<Stored>(clampOrZero(static_cast<double>(x) * kFloatToSInt64, kSInt64Min, kSInt64Max));
  }
};

// Every scale: the types the plug-in converts.
template <typename... Scales>
struct ScaleList {};
using AllScales = ScaleList<SInt32, Float3232768, Float328388608, Float64, SInt64>;

template <typename Pick, typename Result, typename... Scales>
Result pickScale(std::int32_t sampleType, Pick& pick, Result none, ScaleList<Scales...>) {
  Result result = none;
  (void)((Scales::kType == sampleType ? (result = pick.template operator()<Scales>(), true) : false) || ...);
  return result;
}

// The one dispatch from a sample type to its scale: pick.template operator()<Scale>() for the types the
// plug-in converts, none for every other type.
template <typename Pick, typename Result = decltype(std::declval<Pick&>().template operator()<SInt32>())>
Result withScale(std::int32_t sampleType, Pick pick, std::type_identity_t<Result> none) {
  return pickScale<Pick, Result>(sampleType, pick, none, AllScales{});
}

}  // namespace varn::scale
