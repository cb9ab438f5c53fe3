#include "settings/VarnWavPrivateSettings.h"

#include "settings/SettingsDictionary.h"
#include "tovcore/Localizer.h"

namespace varn {

namespace {

// The keys of the settings text; they live as long as the library.
const tovcore::UString kSettingsKeyCompression = u"Compression";
const tovcore::UString kSettingsKeySampleType = u"SampleType";
const tovcore::UString kSettingsKeyLargeFileSupport = u"LargeFileSupport";

constexpr const char* kUnknownSampleTypeKey =
    "$$$/VarnWAV/VarnWavPrivateSettings/SampleType/Unknown=Unknown Sample Type";

}  // namespace

void VarnWavPrivateSettings::reconcileSampleType(std::int32_t hostCode) {
  const std::int32_t meant = sampleTypeOfHostCode(hostCode);
  if (meant == kSampleTypeNone) return;  // a code that means no type leaves the settings alone
  // The float code means Float32, and keeps any other type exchanged as float that the settings hold.
  if (exchangedAsHostFloat(meant) && exchangedAsHostFloat(sampleType_)) return;
  sampleType_ = meant;
}

bool VarnWavPrivateSettings::isSampleTypeSelectable(std::uint32_t candidate) const {
  if (candidate == 0) return false;
  // Values above the i32 range wrap to negatives, which are never types of the table.
  if (exchangedAsHostFloat(static_cast<std::int32_t>(candidate))) return exchangedAsHostFloat(sampleType_);
  return candidate == static_cast<std::uint32_t>(sampleType_);
}

tovcore::UString VarnWavPrivateSettings::toSettingsText() const {
  SettingsDictionary dictionary;
  dictionary.setInteger(kSettingsKeyCompression, compression_);
  dictionary.setInteger(kSettingsKeySampleType, sampleType_);
  dictionary.setInteger(kSettingsKeyLargeFileSupport, largeFileSupport_);
  return dictionary.writeText();
}

bool VarnWavPrivateSettings::fromSettingsText(const tovcore::UString& text) {
  *this = VarnWavPrivateSettings();
  SettingsDictionary dictionary;
  dictionary.parseText(text);
  // Samples are always stored uncompressed, whatever an old or foreign text says.
  std::int32_t ignored = 0;
  if (dictionary.getInteger(kSettingsKeyCompression, ignored)) compression_ = 0;
  dictionary.getInteger(kSettingsKeySampleType, sampleType_);
  dictionary.getInteger(kSettingsKeyLargeFileSupport, largeFileSupport_);
  return true;
}

VarnWavPrivateSettings readExportSettings(varnapi::HostAudioFormat& format) {
  VarnWavPrivateSettings settings;
  const char16_t* text = format.getSettingsText();
  settings.fromSettingsText(text != nullptr ? tovcore::UString(text) : tovcore::UString());
  settings.reconcileSampleType(format.getSampleFormatCode());
  return settings;
}

tovcore::UString sampleTypeName(std::int32_t sampleType) {
  const SampleTypeInfo* row = findSampleType(sampleType);
  return tovcore::Localizer::Get().Localize(row != nullptr ? row->nameKey : kUnknownSampleTypeKey);
}

}  // namespace varn
