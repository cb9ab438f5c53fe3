#pragma once
// What the host asks the plug-in for when it exports: the plug-in's private settings text and the host's own
// sample format code. The plug-in reconciles the two (the host's 8-, 16- and 24-bit codes win over the text,
// its float code keeps a type exchanged as float); this file is the host's side of that agreement.
//
// A sample type chosen by the user becomes a SampleType entry in the text plus the one format code under which
// the plug-in keeps that type: 50 → 10, 40 → 20, 20 → 30, the types exchanged as float → 40. 20-bit integer (30) has no
// such code among 10, 20, 30 and 40 — code 30 turns every type into 24-bit — so it travels with code 0, which
// the plug-in leaves alone; so does an unknown type number, which the plug-in then refuses.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "VarnValues.h"

namespace varnhost {

inline constexpr std::int32_t kHostFormatUnspecified = 0;  // no code of the host's: the plug-in keeps its text
using varnapi::kHostFormat16Bit;
using varnapi::kHostFormat24Bit;
using varnapi::kHostFormat8Bit;
using varnapi::kHostFormatFloat32;

inline constexpr std::u16string_view kSettingsKeySampleType = u"SampleType";
inline constexpr std::u16string_view kSettingsKeyLargeFileSupport = u"LargeFileSupport";

// The LargeFileSupport values of the settings text.
inline constexpr std::int32_t kRF64Format = 0;
inline constexpr std::int32_t kMultipleDataChunks = 1;

struct ExportTarget {
  std::u16string settingsText;
  std::int32_t formatCode = kHostFormatFloat32;

  // The sample type the plug-in will write for this text and code.
  std::int32_t sampleType() const;
  // Sets the text's SampleType and the code that keeps it.
  void chooseSampleType(std::int32_t type);
  void chooseLargeFileSupport(std::int32_t mode);
  // Keeps the text's own SampleType when the code would overrule it (a 20-bit file reported with code 30).
  void keepSettingsSampleType();
};

// The format code under which the plug-in keeps `type`, as the header comment says.
std::int32_t formatCodeKeeping(std::int32_t type);
// The type a host code means: 10 → 50, 20 → 40, 30 → 20, 40 → 1; 0 for any other code.
std::int32_t sampleTypeOfHostCode(std::int32_t formatCode);
// The plug-in's rule: a code that means a type gives that type, but the float code keeps a type exchanged as float
// (1, 2, 3, 10, 60, 61); any other code leaves the type.
std::int32_t reconciledSampleType(std::int32_t type, std::int32_t formatCode);

// The value of the first integer entry of `key` in a settings text, if it has one the plug-in would read.
std::optional<std::int32_t> settingsInteger(const std::u16string& text, std::u16string_view key);
// The text with the first integer entry of `key` set to `value` (appended when there is none); every other
// entry stays as it was.
std::u16string withSettingsInteger(const std::u16string& text, std::u16string_view key, std::int32_t value);

// What the plug-in would read otherwise than it was typed, in a settings text a user gives: the plug-in skips
// what it cannot read and keeps its defaults, so a typing error would silently become another export. Checks
// that the text is complete integer entries of the three keys, each once, with values the plug-in offers;
// nothing when the plug-in reads it as typed.
std::optional<std::string> settingsTextProblem(std::u16string_view text);
// The form settingsTextProblem accepts, for messages and help.
extern const char* const kSettingsTextForm;

// The host's channel labels for a new file of `channels` channels: mono centre, stereo left/right, and beyond
// that the WAVE speaker order (label 0 past its 18 positions).
std::vector<std::uint32_t> defaultChannelLabels(std::uint32_t channels);

}  // namespace varnhost
