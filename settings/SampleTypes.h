#pragma once
// The on-disk sample types the plug-in reads and writes. The numbers travel in settings texts and must stay.
#include <cstdint>

#include "VarnValues.h"

namespace varn {

enum SampleType : std::int32_t {
  kSampleTypeNone = 0,
  kFloat32 = 1,
  kFloat3232768 = 2,    // legacy 16.8: single float with full scale ±32768
  kFloat328388608 = 3,  // legacy 24.0: single float with full scale ±8388608
  kSInt32 = 10,
  kSInt24 = 20,
  kSInt20 = 30,
  kSInt16 = 40,
  kUInt8 = 50,
  kFloat64 = 60,
  kSInt64 = 61,
};

using varnapi::kAccessConverted;
using varnapi::kAccessStored;
using varnapi::kHostFormat16Bit;
using varnapi::kHostFormat24Bit;
using varnapi::kHostFormat8Bit;
using varnapi::kHostFormatFloat32;

struct SampleTypeInfo {
  std::int32_t type;
  std::uint32_t bytesPerSample;
  std::uint32_t bitsPerSample;
  std::uint32_t sampleClass;  // 1 integer, 2 IEEE float, 3 legacy 16.8, 4 legacy 24.0
  std::uint32_t accessFlags;
  const char* nameKey;  // localizer key string of the display name
};

// The row of a sample type, or nullptr for a value outside the table.
const SampleTypeInfo* findSampleType(std::int32_t type);

// 1, 2, 3, 10, 60, 61: 32 bits or more, exchanged with the host as 32-bit float.
bool isWideSampleType(std::int32_t type);

}  // namespace varn
