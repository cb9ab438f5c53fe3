/*
 * Turns a decoded format chunk into the layout its samples are read with, a legacy float mark
 * overriding the class that the format kind gives, and looks up the type of such a layout in the
 * sample type table.
 */
#include "wave/SampleLayout.h"

#include "wave/SampleTypes.h"

namespace varn {

SampleLayout sampleLayoutOf(const WaveFormat& format) {
  SampleLayout layout;
  // Both come from 16-bit fields of the chunk and fit.
  layout.bytesPerSample = static_cast<std::int32_t>(format.bytesPerSample);
  layout.bitsPerSample = static_cast<std::int32_t>(format.bitsPerSample);
  const bool isFloat = format.formatKind == kFormatFloat || format.formatKind == kFormatAmbisonicFloat;
  layout.sampleClass = isFloat ? kSampleClassFloat : kSampleClassInteger;
  if (const SampleTypeInfo* legacy = legacyFloatTypeOfChunk(format, format.bytesPerSample)) {
    layout.sampleClass = legacy->sampleClass;
    layout.bitsPerSample = static_cast<std::int32_t>(legacy->bitsPerSample);  // 24.0 declares 24 of its 32
  }
  // Comes after the legacy lookup, which must see the chunk's own zero: 24-bit PCM without a block
  // align carries no 24.0 mark and gets 24 / 8 = 3 bytes.
  if (layout.bytesPerSample == 0) layout.bytesPerSample = layout.bitsPerSample / 8;
  return layout;
}

std::int32_t sampleTypeOf(const SampleLayout& layout) {
  return sampleTypeOfLayout(layout.bytesPerSample, layout.bitsPerSample, layout.sampleClass);
}

}  // namespace varn
