#pragma once
// The plug-in's own export settings, stored by the host as a settings text.
#include <cstdint>

#include "VarnRequests.h"
#include "tovcore/Text.h"
#include "wave/SampleTypes.h"

namespace varn {

enum LargeFileSupport : std::int32_t {
  kRF64Format = 0,
  kMultipleDataChunks = 1,
};

class VarnWavPrivateSettings {
 public:
  VarnWavPrivateSettings() = default;

  std::int32_t compression() const { return compression_; }
  void setCompression(std::int32_t v) { compression_ = v; }
  std::int32_t sampleType() const { return sampleType_; }
  void setSampleType(std::int32_t v) { sampleType_ = v; }
  std::int32_t largeFileSupport() const { return largeFileSupport_; }
  void setLargeFileSupport(std::int32_t v) { largeFileSupport_ = v; }

  // The host's 8-, 16- and 24-bit codes fix the type; its float code keeps a type exchanged as float or falls
  // back to Float32.
  void reconcileSampleType(std::int32_t hostSampleFormatCode);
  // Types exchanged as float may replace each other; any other type only itself.
  bool isSampleTypeSelectable(std::uint32_t candidate) const;

  tovcore::UString toSettingsText() const;
  // Defaults first, then whatever recognisable entries the text holds. Never fails.
  bool fromSettingsText(const tovcore::UString& text);

 private:
  std::int32_t compression_ = 0;
  std::int32_t sampleType_ = kFloat32;
  std::int32_t largeFileSupport_ = kRF64Format;
};

// The settings an export, its description and the settings dialog work with: the defaults, then the host's
// settings text (getSettingsText; a null text reads as empty), then reconciled with the host's sample format
// code (getSampleFormatCode), asked in that order. The host's text itself is left as it is.
VarnWavPrivateSettings readExportSettings(varnapi::HostAudioFormat& format);

// The localized display name of a sample type ("Unknown Sample Type" outside the table).
tovcore::UString sampleTypeName(std::int32_t sampleType);

}  // namespace varn
