/*
 * Answers what an export with the current settings would produce. The settings are read once from
 * the request's format, and their sample type drives the size estimate, the access flags and the
 * description. The estimate and description go back on the request, the file's properties on the
 * format.
 */
#include "plugin/LocalizedText.h"
#include "plugin/VarnWavInterface.h"
#include "settings/ExportSizeEstimate.h"
#include "settings/VarnWavPrivateSettings.h"

namespace varn {

namespace {

constexpr const char* kWaveMimeType = "audio/x-wav";
constexpr std::uint32_t kWaveFileTypeCode = 0x57415620;  // 'WAV '

constexpr const char* kDescriptionBaseKey = "$$$/varn/VarnWavInterface/SettingsDescriptionBase=Wave Uncompressed";
constexpr const char* kLegacyLargeFileKey =
    "$$$/varn/VarnWavInterface/Legacy4GBFormat=Multiple Data Chunks (Legacy Cantrel Format)";

tovcore::UString describeSettings(const VarnWavPrivateSettings& settings) {
  tovcore::UString text = localizedText(kDescriptionBaseKey);
  text += u'\n';
  text += sampleTypeName(settings.sampleType());
  // Any mode but kRF64Format adds this line, so RF64 gives two lines and the others three.
  if (settings.largeFileSupport() != kRF64Format) {
    text += u'\n';
    text += localizedText(kLegacyLargeFileKey);
  }
  return text;
}

}  // namespace

// Reads the export's settings and answers with what the file would be; the host's settings text is not
// rewritten even when the host's sample format overrides the stored type.
std::int32_t VarnWavInterface::describeExport(varnapi::ExportDescriptionRequest* request) {
  // Both are set before the format is checked, so the request carries them even when
  // kResultBadArgument is returned.
  request->setExportFlag(true);
  request->setExportValue(0);
  varnapi::HostAudioFormat* formatPointer = request->getAudioFormat();
  if (formatPointer == nullptr) return kResultBadArgument;  // nothing to describe
  varnapi::HostAudioFormat& format = *formatPointer;

  const VarnWavPrivateSettings settings = readExportSettings(format);

  const SampleTypeInfo* row = findSampleType(settings.sampleType());
  // A sample type that findSampleType does not know gives an estimate of 0, not a failure.
  const std::int64_t estimate = row != nullptr ? estimateExportSize(format, row->bytesPerSample) : 0;
  request->setSizeEstimate(static_cast<std::uint64_t>(estimate));

  format.setMimeType(kWaveMimeType);
  format.setFileTypeCode(kWaveFileTypeCode);
  format.setSampleAccessFlags(accessFlagsOf(settings.sampleType()));

  // Only a first channel labelled ambisonic W replaces the extensions; otherwise the format's list
  // stays as it was.
  if (format.getChannelLabel(0) == varnapi::kLabelAmbisonicW) {
    const varnapi::AsciiList extensions{"amb"};
    format.setExtensions(extensions);
  }

  const tovcore::UString description = describeSettings(settings);
  request->setDescription(description.c_str());
  return kResultOk;
}

}  // namespace varn
