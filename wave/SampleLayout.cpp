#include "wave/SampleLayout.h"

namespace varn {

void applySampleLayout(WaveFileReader& file, const WaveFormat& format) {
  const bool isFloat = format.formatKind == kFormatFloat || format.formatKind == kFormatAmbisonicFloat;
  file.sampleClass = isFloat ? kSampleClassFloat : kSampleClassInteger;
  if (const SampleTypeInfo* legacy = legacyFloatTypeOfChunk(format, static_cast<std::uint32_t>(file.bytesPerSample))) {
    file.sampleClass = legacy->sampleClass;
    file.bitsPerSample = static_cast<std::int32_t>(legacy->bitsPerSample);  // 24.0 declares 24 of its 32
  }
  if (file.bytesPerSample == 0) file.bytesPerSample = file.bitsPerSample / 8;
}

std::int32_t sampleTypeOf(const WaveFileReader& file) {
  return sampleTypeOfLayout(file.bytesPerSample, file.bitsPerSample, file.sampleClass);
}

}  // namespace varn
