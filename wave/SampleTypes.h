#pragma once
// The on-disk sample types the plug-in reads and writes: one table row per type, from which every rule about a
// type derives (sizes, sample class, the layout that names it and the legacy marks of its format chunk, what the
// host exchanges and which host code means it, what the dialog offers). A type is added with its row here and,
// when the plug-in converts it, its converter (convert/SampleScale.h). The numbers travel in settings texts and
// must stay.
#include <cstdint>
#include <optional>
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

// A float layout that hides in an integer PCM chunk. The chunk declares declaredBits and is told apart by the
// marker in its extra format bytes or, for a layout without a marker, by those bits in the type's own container.
struct LegacyFloatMark {
  std::uint32_t declaredBits;
  std::span<const std::uint8_t> marker;
};

struct SampleTypeInfo {
  std::int32_t type;
  std::uint32_t bytesPerSample;
  std::uint32_t bitsPerSample;
  SampleClass sampleClass;
  LayoutMatch layout;
  std::optional<LegacyFloatMark> legacyFloat;  // the chunk's mark for a legacy float layout; none for the others
  std::uint32_t accessFlags;    // kAccessStored: the host codes the samples; kAccessConverted: the plug-in does
  std::int32_t hostFormatCode;  // the code the host exchanges the samples under; the float code when converted
  bool isTypeOfHostCode;        // the type hostFormatCode means: reconciling with that code chooses it
  bool offered;                 // listed by the settings dialog
  const char* nameKey;          // localizer key string of the display name
};

// Every row, in the order the settings dialog lists the types; the order means nothing else.
std::span<const SampleTypeInfo> sampleTypes();

// The row of a sample type, or nullptr for a value outside the table.
const SampleTypeInfo* findSampleType(std::int32_t type);

// Whether the host exchanges a type's samples as 32-bit float (host code 40): the group among which the float
// code keeps the settings' type and the dialog lets the user move (1, 2, 3, 10, 60, 61). False outside the table.
bool exchangedAsHostFloat(std::int32_t type);

// The type a host sample format code means (10 → 50, 20 → 40, 30 → 20, 40 → 1); kSampleTypeNone for a code
// that means no type.
std::int32_t sampleTypeOfHostCode(std::int32_t hostFormatCode);

// The host's code for a type (50 → 10, 40 → 20, 20 and 30 → 30); the float code for the types exchanged as
// float and for values outside the table.
std::int32_t hostSampleFormatCode(std::int32_t sampleType);

// The sample access flags of a type; a value outside the table gets kAccessStored (its export is refused when
// it starts; an opened file always has a type of the table).
std::uint32_t accessFlagsOf(std::int32_t sampleType);

// The type a layout names (see LayoutMatch), or kSampleTypeNone.
std::int32_t sampleTypeOfLayout(std::int32_t bytesPerSample, std::int32_t bitsPerSample, std::uint32_t sampleClass);

// The legacy float type whose mark a decoded integer PCM chunk carries (bytesPerSample: the chunk's container),
// or nullptr.
const SampleTypeInfo* legacyFloatTypeOfChunk(const WaveFormat& format, std::uint32_t bytesPerSample);

// The legacy float type of a sample class, whose mark a new file's format chunk carries; nullptr for a class that
// no legacy float type has.
const SampleTypeInfo* legacyFloatTypeOfClass(std::uint32_t sampleClass);

}  // namespace varn
