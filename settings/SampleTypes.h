#pragma once
// The on-disk sample types the plug-in reads and writes. The numbers travel in settings texts and must stay.
#include <cstdint>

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

// Host sample format codes.
enum HostSampleFormat : std::int32_t {
  kHostFormat8Bit = 10,
  kHostFormat16Bit = 20,
  kHostFormat24Bit = 30,
  kHostFormatFloat32 = 40,
};

// Sample access flags: 3 when the host reads or writes the stored encoding itself, 0 when the plug-in converts
// from or to 32-bit float.
inline constexpr std::uint32_t kAccessStored = 3;
inline constexpr std::uint32_t kAccessConverted = 0;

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
