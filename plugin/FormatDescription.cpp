/*
 * Builds the host's description of a file by putting the sample type's display name into one
 * localized text.
 */
#include "plugin/FormatDescription.h"

#include "plugin/LocalizedText.h"
#include "settings/VarnWavPrivateSettings.h"

namespace varn {

namespace {
constexpr const char* kFormatDescriptionKey = "$$$/VarnPlugIns/VarnWav/FormatWAV=Waveform Audio @0";
}  // namespace

tovcore::UString formatDescription(std::int32_t sampleType) {
  return localizedText(kFormatDescriptionKey, {sampleTypeName(sampleType)});
}

}  // namespace varn
