#pragma once
// How the decoded format chunk becomes the sample layout a file is read with, and which SampleType that layout is.
#include <cstdint>

#include "wave/WaveFormat.h"

namespace varn {

// The samples as the reader serves them: sizes from the format chunk after the sample-class rules.
struct SampleLayout {
  std::int32_t bytesPerSample = 0;
  std::int32_t bitsPerSample = 0;
  std::uint32_t sampleClass = 0;
};

// The layout of a decoded format chunk: its sizes, the sample class of its format kind, the legacy 24.0 and 16.8
// float layouts recognised, and bytes per sample derived from the bits when the block align gave none.
SampleLayout sampleLayoutOf(const WaveFormat& format);

// The SampleType of a layout (sampleTypeOfLayout), or kSampleTypeNone (0) when the plug-in has no type for it.
std::int32_t sampleTypeOf(const SampleLayout& layout);

}  // namespace varn
