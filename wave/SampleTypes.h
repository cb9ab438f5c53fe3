#pragma once
// The on-disk sample types the plug-in reads and writes: one table row per type, from which every rule about a
// type derives (sizes, sample class, the layout that names it, what the host exchanges, what the dialog
// offers). A type is added with its row here and its converter (convert/SampleScale.h) when the plug-in
// converts it. The numbers travel in settings texts and must stay.
#include <cstdint>
#include <span>

#include "VarnValues.h"
#include "wave/WaveFormat.h"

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

// How a file's sample layout names a type: by its bytes per sample and then
enum class LayoutMatch : std::uint8_t {
  kBits,        // its bits per sample, whatever the sample class
  kClass,       // its sample class, whatever the bits
  kOtherClass,  // its sample class, or any class that no other type of the same size names
};

struct SampleTypeInfo {
  std::int32_t type;
  std::uint32_t bytesPerSample;
  std::uint32_t bitsPerSample;
  SampleClass sampleClass;
  LayoutMatch layout;
  std::uint32_t accessFlags;    // kAccessStored: the host codes the samples; kAccessConverted: the plug-in does
  std::int32_t hostFormatCode;  // the host's code for the samples; the float code for the wide types
  bool offered;                 // listed by the settings dialog
  const char* nameKey;          // localizer key string of the display name
};

// Every row, in the order the settings dialog lists the types.
std::span<const SampleTypeInfo> sampleTypes();

// The row of a sample type, or nullptr for a value outside the table.
const SampleTypeInfo* findSampleType(std::int32_t type);

// Exchanged with the host as 32-bit float (1, 2, 3, 10, 60, 61: every type of 32 bits or more).
bool isWideSampleType(std::int32_t type);

// The type a host sample format code stands for (10 → 50, 20 → 40, 30 → 20, 40 → 1); kSampleTypeNone for a
// code that names no type.
std::int32_t sampleTypeOfHostCode(std::int32_t hostFormatCode);

// The host's code for a type (50 → 10, 40 → 20, 20 and 30 → 30); the float code for the wide types and for
// values outside the table.
std::int32_t hostSampleFormatCode(std::int32_t sampleType);

// The sample access flags of a type; a value outside the table gets kAccessStored (its export is refused when
// it starts; an opened file always has a type of the table).
std::uint32_t accessFlagsOf(std::int32_t sampleType);

// The type a layout names (see LayoutMatch), or kSampleTypeNone.
std::int32_t sampleTypeOfLayout(std::int32_t bytesPerSample, std::int32_t bitsPerSample, std::uint32_t sampleClass);

}  // namespace varn
