#include "wave/SampleLayout.h"

#include "settings/SampleTypes.h"

namespace varn {

namespace {

// The legacy 16.8 layout marks its integer chunk with two extra bytes holding the value 1.
bool hasLegacy16_8Marker(const WaveFormat& format) {
  return format.extraFormatBytes.size() == 2 && format.extraFormatBytes[0] == 0x01 &&
         format.extraFormatBytes[1] == 0x00;
}

std::int32_t fourByteType(std::uint32_t sampleClass) {
  switch (sampleClass) {
    case kSampleClassInteger:
      return kSInt32;
    case kSampleClassLegacy16_8:
      return kFloat3232768;
    case kSampleClassLegacy24_0:
      return kFloat328388608;
    default:
      return kFloat32;
  }
}

}  // namespace

void applySampleLayout(WaveFile& file, const WaveFormat& format) {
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

std::int32_t sampleTypeOfLayout(std::int32_t bytesPerSample, std::int32_t bitsPerSample, std::uint32_t sampleClass) {
  switch (bytesPerSample) {
    case 1:
      return bitsPerSample == 8 ? kUInt8 : kSampleTypeNone;
    case 2:
      return bitsPerSample == 16 ? kSInt16 : kSampleTypeNone;
    case 3:
      if (bitsPerSample == 24) return kSInt24;
      return bitsPerSample == 20 ? kSInt20 : kSampleTypeNone;
    case 4:
      return fourByteType(sampleClass);
    case 8:
      return sampleClass == kSampleClassInteger ? kSInt64 : kFloat64;
    default:
      return kSampleTypeNone;
  }
}

std::int32_t sampleTypeOf(const WaveFile& file) {
  return sampleTypeOfLayout(file.bytesPerSample, file.bitsPerSample, file.sampleClass);
}

}  // namespace varn
