#include "wave/SampleLayout.h"

namespace varn {

namespace {

// The legacy 16.8 layout marks its integer chunk with two extra bytes holding the value 1.
bool hasLegacy16_8Marker(const WaveFormat& format) {
  return format.extraFormatBytes.size() == 2 && format.extraFormatBytes[0] == 0x01 &&
         format.extraFormatBytes[1] == 0x00;
}

}  // namespace

void applySampleLayout(WaveFileReader& file, const WaveFormat& format) {
  const bool isFloat = format.formatKind == kFormatFloat || format.formatKind == kFormatAmbisonicFloat;
  file.sampleClass = isFloat ? kSampleClassFloat : kSampleClassInteger;
  if (file.bytesPerSample == 4 && file.bitsPerSample == 24 && format.formatKind == kFormatPCM) {
    file.sampleClass = kSampleClassLegacy24_0;
    file.bitsPerSample = 32;
  }
  if (hasLegacy16_8Marker(format) && format.bitsPerSample == 32 && format.formatKind == kFormatPCM) {
    file.sampleClass = kSampleClassLegacy16_8;
  }
  if (file.bytesPerSample == 0) file.bytesPerSample = file.bitsPerSample / 8;
}

std::int32_t sampleTypeOf(const WaveFileReader& file) {
  return sampleTypeOfLayout(file.bytesPerSample, file.bitsPerSample, file.sampleClass);
}

}  // namespace varn
