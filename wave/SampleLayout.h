#pragma once
// How the decoded format chunk becomes the sample layout of a WaveFileReader, and which SampleType that layout is.
#include <cstdint>

#include "wave/SampleTypes.h"
#include "wave/WaveFileReader.h"
#include "wave/WaveFormat.h"

namespace varn {

// Sets the sample class of a WaveFileReader whose sizes were just copied from format, recognising the legacy 24.0
// and 16.8 float layouts, and derives bytes per sample from the bits when the block align gave none.
void applySampleLayout(WaveFileReader& file, const WaveFormat& format);

// The SampleType of the file's layout (sampleTypeOfLayout), or kSampleTypeNone (0) when the plug-in has no type
// for it.
std::int32_t sampleTypeOf(const WaveFileReader& file);

}  // namespace varn
