#pragma once
// Sub-format GUIDs of the extensible format chunk, in their registered text form.

namespace varn {

inline constexpr char kSubFormatPCM[] = "00000001-0000-0010-8000-00aa00389b71";
inline constexpr char kSubFormatFloat[] = "00000003-0000-0010-8000-00aa00389b71";
inline constexpr char kSubFormatMSADPCM[] = "00000002-0000-0010-8000-00aa00389b71";
inline constexpr char kSubFormatALaw[] = "00000006-0000-0010-8000-00aa00389b71";
inline constexpr char kSubFormatMuLaw[] = "00000007-0000-0010-8000-00aa00389b71";
inline constexpr char kSubFormatAmbisonicPCM[] = "00000001-0721-11D3-8644-C8C1CA000000";
inline constexpr char kSubFormatAmbisonicFloat[] = "00000003-0721-11d3-8644-C8C1CA000000";

}  // namespace varn
