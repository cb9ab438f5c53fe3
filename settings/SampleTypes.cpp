/*
 * Answers questions about sample types from a constant table and from a separate list of the wide
 * ones. A lookup hands out a pointer into the table, which lives as long as the module, so callers
 * keep it freely and never release it.
 */
#include "settings/SampleTypes.h"

#include <array>

namespace varn {

namespace {

// bytesPerSample is stored, not derived from the bits: kSInt20 has 20 bits in 3 bytes. Of the wide
// types only kFloat32 has stored access. The array size must equal the number of rows; a larger
// one would add zeroed rows, and type 0 would then be found with a null nameKey.
constexpr std::array<SampleTypeInfo, 10> kSampleTypes{{
    {kFloat32, 4, 32, 2, kAccessStored,
     "$$$/VarnWAV/VarnWavPrivateSettings/SampleType/Float32=32-bit Floating Point (IEEE)"},
    {kFloat3232768, 4, 32, 3, kAccessConverted,
     "$$$/VarnWAV/VarnWavPrivateSettings/SampleType/Float3232768=16.8 Floating Point (Legacy Cantrel Format)"},
    {kFloat328388608, 4, 32, 4, kAccessConverted,
     "$$$/VarnWAV/VarnWavPrivateSettings/SampleType/Float328388608=24.0 Floating Point (Legacy Cantrel Format)"},
    {kSInt32, 4, 32, 1, kAccessConverted, "$$$/VarnWAV/VarnWavPrivateSettings/SampleType/SInt32=32-bit Integer"},
    {kSInt24, 3, 24, 1, kAccessStored, "$$$/VarnWAV/VarnWavPrivateSettings/SampleType/SInt24=24-bit Integer"},
    {kSInt20, 3, 20, 1, kAccessStored, "$$$/VarnWAV/VarnWavPrivateSettings/SampleType/SInt20=20-bit Integer"},
    {kSInt16, 2, 16, 1, kAccessStored, "$$$/VarnWAV/VarnWavPrivateSettings/SampleType/SInt16=16-bit Integer"},
    {kUInt8, 1, 8, 1, kAccessStored, "$$$/VarnWAV/VarnWavPrivateSettings/SampleType/UInt8=8-bit Integer"},
    {kFloat64, 8, 64, 2, kAccessConverted,
     "$$$/VarnWAV/VarnWavPrivateSettings/SampleType/Float64=64-bit Floating Point (IEEE)"},
    {kSInt64, 8, 64, 1, kAccessConverted, "$$$/VarnWAV/VarnWavPrivateSettings/SampleType/SInt64=64-bit Integer"},
}};

}  // namespace

const SampleTypeInfo* findSampleType(std::int32_t type) {
  for (const SampleTypeInfo& row : kSampleTypes) {
    if (row.type == type) return &row;
  }
  return nullptr;
}

// Does not consult the table, so a new row of four or more bytes must be added here too.
bool isWideSampleType(std::int32_t type) {
  return type == kFloat32 || type == kFloat3232768 || type == kFloat328388608 || type == kSInt32 ||
         type == kFloat64 || type == kSInt64;
}

}  // namespace varn
