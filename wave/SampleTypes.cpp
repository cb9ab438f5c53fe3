/*
 * Answers questions about sample types from one constant table: which type a layout or a host code
 * means, which host code and access a type has, and whether a format chunk holds a legacy float
 * layout. The lookups scan the rows in order and return the first match, so they rely on rules
 * that static assertions check at compile time. A chunk is first tested for a legacy mark, which
 * yields a sample class of its own; that class, with the sizes, then leads back to the type. The
 * table is the only state and never changes.
 */
#include "wave/SampleTypes.h"

#include <algorithm>

namespace varn {

namespace {

constexpr auto kInteger = kSampleClassInteger;
constexpr auto kFloat = kSampleClassFloat;
constexpr auto kBits = LayoutMatch::kBits;
constexpr auto kClass = LayoutMatch::kClass;
constexpr auto kOtherClass = LayoutMatch::kOtherClass;
// Rows holding this have no legacyFloat, so both legacy lookups pass over them.
constexpr std::nullopt_t kPlain = std::nullopt;  // a layout the chunk names as it is
// Settles which row a host code leads back to when several share it: the 20-bit and 24-bit rows
// both travel as 24-bit, and only the 24-bit row is marked.
constexpr bool kTypeOfCode = true;
constexpr bool kNotTypeOfCode = false;
constexpr bool kOffered = true;
constexpr bool kNotOffered = false;

// 16.8: 32 bits, marked by two extra format bytes holding the value 1. 24.0: 24 bits in a 4-byte container.
constexpr std::uint8_t kLegacy16_8Marker[] = {0x01, 0x00};
constexpr LegacyFloatMark kLegacy16_8{32, kLegacy16_8Marker};
// With no marker bytes the container decides: 24 declared bits in 4 bytes are 24.0, the same 24
// bits in 3 bytes stay plain integer PCM.
constexpr LegacyFloatMark kLegacy24_0{24, {}};

// In the order the settings dialog lists them.
// clang-format off
constexpr SampleTypeInfo kSampleTypes[] = {
    {kUInt8, 1, 8, kInteger, kBits, kPlain, kAccessStored, kHostFormat8Bit, kTypeOfCode, kOffered,
     "$$$/VarnWAV/VarnWavPrivateSettings/SampleType/UInt8=8-bit Integer"},
    {kSInt16, 2, 16, kInteger, kBits, kPlain, kAccessStored, kHostFormat16Bit, kTypeOfCode, kOffered,
     "$$$/VarnWAV/VarnWavPrivateSettings/SampleType/SInt16=16-bit Integer"},
    {kSInt24, 3, 24, kInteger, kBits, kPlain, kAccessStored, kHostFormat24Bit, kTypeOfCode, kOffered,
     "$$$/VarnWAV/VarnWavPrivateSettings/SampleType/SInt24=24-bit Integer"},
    // Read and announced as 24-bit; never offered.
    {kSInt20, 3, 20, kInteger, kBits, kPlain, kAccessStored, kHostFormat24Bit, kNotTypeOfCode, kNotOffered,
     "$$$/VarnWAV/VarnWavPrivateSettings/SampleType/SInt20=20-bit Integer"},
    {kFloat32, 4, 32, kFloat, kOtherClass, kPlain, kAccessStored, kHostFormatFloat32, kTypeOfCode, kOffered,
     "$$$/VarnWAV/VarnWavPrivateSettings/SampleType/Float32=32-bit Floating Point (IEEE)"},
    {kSInt32, 4, 32, kInteger, kClass, kPlain, kAccessConverted, kHostFormatFloat32, kNotTypeOfCode, kOffered,
     "$$$/VarnWAV/VarnWavPrivateSettings/SampleType/SInt32=32-bit Integer"},
    {kFloat64, 8, 64, kFloat, kOtherClass, kPlain, kAccessConverted, kHostFormatFloat32, kNotTypeOfCode, kOffered,
     "$$$/VarnWAV/VarnWavPrivateSettings/SampleType/Float64=64-bit Floating Point (IEEE)"},
    {kSInt64, 8, 64, kInteger, kClass, kPlain, kAccessConverted, kHostFormatFloat32, kNotTypeOfCode, kOffered,
     "$$$/VarnWAV/VarnWavPrivateSettings/SampleType/SInt64=64-bit Integer"},
    {kFloat3232768, 4, 32, kSampleClassLegacy16_8, kClass, kLegacy16_8, kAccessConverted, kHostFormatFloat32,
     kNotTypeOfCode, kOffered,
     "$$$/VarnWAV/VarnWavPrivateSettings/SampleType/Float3232768=16.8 Floating Point (Legacy Cantrel Format)"},
    {kFloat328388608, 4, 32, kSampleClassLegacy24_0, kClass, kLegacy24_0, kAccessConverted, kHostFormatFloat32,
     kNotTypeOfCode, kOffered,
     "$$$/VarnWAV/VarnWavPrivateSettings/SampleType/Float328388608=24.0 Floating Point (Legacy Cantrel Format)"},
};
// clang-format on

// What a row must hold for the rules below to work, checked when the table is compiled.

constexpr bool typesAreDistinctAndNamed() {
  for (const SampleTypeInfo& row : kSampleTypes) {
    if (row.type == kSampleTypeNone || row.nameKey == nullptr) return false;
    // The count includes the row itself, so 1 means that no other row shares its type.
    // findSampleType may therefore stop at its first match.
    if (std::count_if(std::begin(kSampleTypes), std::end(kSampleTypes),
                      [&](const SampleTypeInfo& other) { return other.type == row.type; }) != 1) {
      return false;
    }
  }
  return true;
}
static_assert(typesAreDistinctAndNamed(), "every row has its own type number and a name");

constexpr std::int32_t kHostCodes[] = {kHostFormat8Bit, kHostFormat16Bit, kHostFormat24Bit, kHostFormatFloat32};

// Keeps the way back from a host code unambiguous. The float code stands on several rows, yet just
// one of them may be flagged, or sampleTypeOfHostCode would depend on row order.
constexpr bool eachHostCodeMeansOneType() {
  for (const std::int32_t code : kHostCodes) {
    if (std::count_if(std::begin(kSampleTypes), std::end(kSampleTypes), [&](const SampleTypeInfo& row) {
          return row.isTypeOfHostCode && row.hostFormatCode == code;
        }) != 1) {
      return false;
    }
  }
  return true;
}
static_assert(eachHostCodeMeansOneType(), "each host code means exactly one type exchanged under it");

constexpr bool rowsTravelUnderTheHostsCodes() {
  for (const SampleTypeInfo& row : kSampleTypes) {
    // A row with a code outside kHostCodes would escape the uniqueness check above, which goes
    // through that list alone.
    if (std::find(std::begin(kHostCodes), std::end(kHostCodes), row.hostFormatCode) == std::end(kHostCodes)) {
      return false;
    }
    // The host hands the plug-in float for every type the plug-in converts.
    if (row.accessFlags == kAccessConverted && row.hostFormatCode != kHostFormatFloat32) return false;
  }
  return true;
}
static_assert(rowsTravelUnderTheHostsCodes(), "every row travels under one of the host's codes");

constexpr bool legacyMarksTellTheirLayoutApart() {
  for (const SampleTypeInfo& row : kSampleTypes) {
    if (!row.legacyFloat) continue;
    // Without a marker only bits unlike the type's own tell the layout from plain integer PCM.
    if (row.legacyFloat->marker.empty() && row.legacyFloat->declaredBits == row.bitsPerSample) return false;
    // sampleTypeOfLayout tells the 4-byte rows apart by class. A legacy row of integer class would
    // be hidden behind kSInt32, which comes earlier in the table.
    if (row.sampleClass == kSampleClassInteger || row.sampleClass == kSampleClassFloat) return false;
    // One row per class, and declared bits of their own, so that a chunk carries at most one mark.
    if (std::count_if(std::begin(kSampleTypes), std::end(kSampleTypes), [&](const SampleTypeInfo& other) {
          // The row matches itself on both conditions, hence the expected count of 1. Declared
          // bits of 32 and 24 cannot both fit one chunk, so the order of the legacy rows does not
          // matter.
          return other.sampleClass == row.sampleClass ||
                 (other.legacyFloat && other.legacyFloat->declaredBits == row.legacyFloat->declaredBits);
        }) != 1) {
      return false;
    }
  }
  return true;
}
static_assert(legacyMarksTellTheirLayoutApart(), "a legacy float mark tells its layout apart, one class each");

// Rows matched by bits ignore the class, so 2 bytes with 16 bits are kSInt16 even when the class
// says float. The other rows ignore the bits and go by class alone. The caller has already
// compared the bytes per sample.
bool namesLayout(const SampleTypeInfo& row, std::int32_t bitsPerSample, std::uint32_t sampleClass) {
  if (row.layout == LayoutMatch::kBits) return static_cast<std::int64_t>(row.bitsPerSample) == bitsPerSample;
  return row.sampleClass == sampleClass;
}

// The mark counts only in a chunk that calls itself PCM; one that declares float keeps its
// declared class.
bool carriesMark(const LegacyFloatMark& mark, const WaveFormat& format, std::uint32_t bytesPerSample,
                 std::uint32_t containerBytes) {
  if (format.formatKind != kFormatPCM || format.bitsPerSample != mark.declaredBits) return false;
  if (mark.marker.empty()) return bytesPerSample == containerBytes;
  // Both ranges are given with their ends, so the lengths must agree too: extra bytes 01 00 match,
  // 01 00 00 or none at all do not.
  return std::equal(format.extraFormatBytes.begin(), format.extraFormatBytes.end(), mark.marker.begin(),
                    mark.marker.end());
}

}  // namespace

std::span<const SampleTypeInfo> sampleTypes() { return kSampleTypes; }

// The pointer leads into the constant table and stays valid for the whole run. Null means that no
// row has the type, which includes kSampleTypeNone.
const SampleTypeInfo* findSampleType(std::int32_t type) {
  for (const SampleTypeInfo& row : kSampleTypes) {
    if (row.type == type) return &row;
  }
  return nullptr;
}

// An unknown type gives false here, although hostSampleFormatCode answers the float code for it.
bool exchangedAsHostFloat(std::int32_t type) {
  const SampleTypeInfo* row = findSampleType(type);
  return row != nullptr && row->hostFormatCode == kHostFormatFloat32;
}

// Not a full inverse of hostSampleFormatCode: kSInt64 goes out under the float code, and that code
// comes back as kFloat32. A code without a flagged row gives kSampleTypeNone.
std::int32_t sampleTypeOfHostCode(std::int32_t hostFormatCode) {
  for (const SampleTypeInfo& row : kSampleTypes) {
    if (row.isTypeOfHostCode && row.hostFormatCode == hostFormatCode) return row.type;
  }
  return kSampleTypeNone;
}

std::int32_t hostSampleFormatCode(std::int32_t sampleType) {
  const SampleTypeInfo* row = findSampleType(sampleType);
  return row != nullptr ? row->hostFormatCode : kHostFormatFloat32;
}

std::uint32_t accessFlagsOf(std::int32_t sampleType) {
  const SampleTypeInfo* row = findSampleType(sampleType);
  return row != nullptr ? row->accessFlags : kAccessStored;
}

// An exact match wins over the fallback wherever it stands in the table. For 4 bytes of integer
// class, kFloat32 is only remembered and the scan goes on to return kSInt32; a class that no
// 4-byte row names ends as kFloat32. Widths of 1 to 3 bytes have no fallback, so 3 bytes with 16
// bits give kSampleTypeNone.
std::int32_t sampleTypeOfLayout(std::int32_t bytesPerSample, std::int32_t bitsPerSample, std::uint32_t sampleClass) {
  const SampleTypeInfo* otherClass = nullptr;
  for (const SampleTypeInfo& row : kSampleTypes) {
    // Compared as 64-bit signed values, so that a negative size matches no row instead of wrapping
    // to a large unsigned one.
    if (static_cast<std::int64_t>(row.bytesPerSample) != bytesPerSample) continue;
    if (namesLayout(row, bitsPerSample, sampleClass)) return row.type;
    if (row.layout == LayoutMatch::kOtherClass) otherClass = &row;
  }
  return otherClass != nullptr ? otherClass->type : kSampleTypeNone;
}

// Takes the bytes per sample as the chunk gives them. They matter only to a mark without marker
// bytes; 16.8 is recognised even when they are 0.
const SampleTypeInfo* legacyFloatTypeOfChunk(const WaveFormat& format, std::uint32_t bytesPerSample) {
  for (const SampleTypeInfo& row : kSampleTypes) {
    if (row.legacyFloat && carriesMark(*row.legacyFloat, format, bytesPerSample, row.bytesPerSample)) return &row;
  }
  return nullptr;
}

// The way back from the class that sampleLayoutOf stored. Plain integer and float classes give
// null, since no legacy row may use them.
const SampleTypeInfo* legacyFloatTypeOfClass(std::uint32_t sampleClass) {
  for (const SampleTypeInfo& row : kSampleTypes) {
    if (row.legacyFloat && row.sampleClass == sampleClass) return &row;
  }
  return nullptr;
}

}  // namespace varn
