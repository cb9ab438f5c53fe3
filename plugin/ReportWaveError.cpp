#include <array>

#include "plugin/VarnWavInterface.h"
#include "wave/FormatTagNames.h"

namespace varn {

namespace {

struct ErrorMessage {
  std::uint32_t code;
  const char* keyString;
};

// Codes without a row (the writer's 4, 16 and 17 among them) add no message to the caller's general one.
constexpr std::array<ErrorMessage, 11> kErrorMessages{{
    {kWaveFileDoesNotExist, "$$$/VarnPlugIns/VarnWav/FileDoesNotExist=File does not exist."},
    {kWaveNotAWaveFile, "$$$/VarnPlugIns/VarnWav/NotAWaveFile=Corrupt File: not a Wave file."},
    {kWaveCorruptFile, "$$$/VarnPlugIns/VarnWav/CorruptFile=Corrupt File: not a valid RIFF file."},
    {kWaveNoFormatInfo, "$$$/VarnPlugIns/VarnWav/NoFormatInfoFound=No format information found."},
    {kWaveFormatChunkTooLarge,
     "$$$/VarnPlugIns/VarnWav/FormatChunkTooLarge=Format chunk too large to be read.  This could indicate a "
     "corrupt file."},
    {kWaveInvalidFormat, "$$$/VarnPlugIns/VarnWav/InvalidFormat=Invalid Format.  This could indicate a corrupt file."},
    {kWaveFormatADPCM, "$$$/VarnPlugIns/VarnWav/FormatADPCM=Unsupported compressed format: ADPCM."},
    {kWaveFormatIMADVIADPCM, "$$$/VarnPlugIns/VarnWav/FormatIMADVIADPCM=Unsupported compressed format: IMA/DVI ADPCM."},
    {kWaveFormatALAW, "$$$/VarnPlugIns/VarnWav/FormatALAW=Unsupported compressed format: A-Law."},
    {kWaveFormatMULAW, "$$$/VarnPlugIns/VarnWav/FormatMULAW=Unsupported compressed format: mu-Law."},
    {kWaveFormatGSM, "$$$/VarnPlugIns/VarnWav/FormatGSM=Unsupported compressed format: GSM 6.10."},
}};

constexpr const char* kFormatUnknownNamedKey =
    "$$$/VarnPlugIns/VarnWav/FormatUnknownDesc=Unsupported or unknown format, code @0: @1";
constexpr const char* kFormatUnknownKey =
    "$$$/VarnPlugIns/VarnWav/FormatUnknown=Unsupported or unknown format, code @0.";

const char* messageOf(std::uint32_t code) {
  for (const ErrorMessage& row : kErrorMessages) {
    if (row.code == code) return row.keyString;
  }
  return nullptr;
}

}  // namespace

void VarnWavInterface::reportWaveError(const WaveError& error) const {
  if (error.code == kWaveFormatUnknown) {
    // The tag, and the codec's registered name where the table has one.
    const tovcore::UString tag = tovcore::NumberToUString(static_cast<std::int32_t>(error.formatTag));
    const char* name = formatTagName(error.formatTag);
    if (name != nullptr) {
      showLocalized(kFormatUnknownNamedKey, {tag, tovcore::AsciiToUTF16(name)});
    } else {
      showLocalized(kFormatUnknownKey, {tag});
    }
    return;
  }
  if (const char* keyString = messageOf(error.code)) showLocalized(keyString);
}

}  // namespace varn
