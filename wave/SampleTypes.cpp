#include "wave/SampleTypes.h"

namespace varn {

namespace {

constexpr auto kInteger = kSampleClassInteger;
constexpr auto kFloat = kSampleClassFloat;
constexpr auto kBits = LayoutMatch::kBits;
constexpr auto kClass = LayoutMatch::kClass;
constexpr auto kOtherClass = LayoutMatch::kOtherClass;
constexpr bool kOffered = true;
constexpr bool kNotOffered = false;

// In the order the settings dialog lists them. The first row of each host code is the type the code stands
// for, so 24-bit integer comes before 20-bit (which is read, announced as 24-bit, and never offered).
// clang-format off
constexpr SampleTypeInfo kSampleTypes[] = {
    {kUInt8, 1, 8, kInteger, kBits, kAccessStored, kHostFormat8Bit, kOffered,
     "$$$/VarnWAV/VarnWavPrivateSettings/SampleType/UInt8=8-bit Integer"},
    {kSInt16, 2, 16, kInteger, kBits, kAccessStored, kHostFormat16Bit, kOffered,
     "$$$/VarnWAV/VarnWavPrivateSettings/SampleType/SInt16=16-bit Integer"},
    {kSInt24, 3, 24, kInteger, kBits, kAccessStored, kHostFormat24Bit, kOffered,
     "$$$/VarnWAV/VarnWavPrivateSettings/SampleType/SInt24=24-bit Integer"},
    {kSInt20, 3, 20, kInteger, kBits, kAccessStored, kHostFormat24Bit, kNotOffered,
     "$$$/VarnWAV/VarnWavPrivateSettings/SampleType/SInt20=20-bit Integer"},
    {kFloat32, 4, 32, kFloat, kOtherClass, kAccessStored, kHostFormatFloat32, kOffered,
     "$$$/VarnWAV/VarnWavPrivateSettings/SampleType/Float32=32-bit Floating Point (IEEE)"},
    {kSInt32, 4, 32, kInteger, kClass, kAccessConverted, kHostFormatFloat32, kOffered,
     "$$$/VarnWAV/VarnWavPrivateSettings/SampleType/SInt32=32-bit Integer"},
    {kFloat64, 8, 64, kFloat, kOtherClass, kAccessConverted, kHostFormatFloat32, kOffered,
     "$$$/VarnWAV/VarnWavPrivateSettings/SampleType/Float64=64-bit Floating Point (IEEE)"},
    {kSInt64, 8, 64, kInteger, kClass, kAccessConverted, kHostFormatFloat32, kOffered,
     "$$$/VarnWAV/VarnWavPrivateSettings/SampleType/SInt64=64-bit Integer"},
    {kFloat3232768, 4, 32, kSampleClassLegacy16_8, kClass, kAccessConverted, kHostFormatFloat32, kOffered,
     "$$$/VarnWAV/VarnWavPrivateSettings/SampleType/Float3232768=16.8 Floating Point (Legacy Cantrel Format)"},
    {kFloat328388608, 4, 32, kSampleClassLegacy24_0, kClass, kAccessConverted, kHostFormatFloat32, kOffered,
     "$$$/VarnWAV/VarnWavPrivateSettings/SampleType/Float328388608=24.0 Floating Point (Legacy Cantrel Format)"},
};
// clang-format on

bool namesLayout(const SampleTypeInfo& row, std::int32_t bitsPerSample, std::uint32_t sampleClass) {
  if (row.layout == LayoutMatch::kBits) return static_cast<std::int64_t>(row.bitsPerSample) == bitsPerSample;
  return row.sampleClass == sampleClass;
}

}  // namespace

std::span<const SampleTypeInfo> sampleTypes() { return kSampleTypes; }

const SampleTypeInfo* findSampleType(std::int32_t type) {
  for (const SampleTypeInfo& row : kSampleTypes) {
    if (row.type == type) return &row;
  }
  return nullptr;
}

bool isWideSampleType(std::int32_t type) {
  const SampleTypeInfo* row = findSampleType(type);
  return row != nullptr && row->hostFormatCode == kHostFormatFloat32;
}

std::int32_t sampleTypeOfHostCode(std::int32_t hostFormatCode) {
  for (const SampleTypeInfo& row : kSampleTypes) {
    if (row.hostFormatCode == hostFormatCode) return row.type;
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

std::int32_t sampleTypeOfLayout(std::int32_t bytesPerSample, std::int32_t bitsPerSample, std::uint32_t sampleClass) {
  const SampleTypeInfo* otherClass = nullptr;
  for (const SampleTypeInfo& row : kSampleTypes) {
    if (static_cast<std::int64_t>(row.bytesPerSample) != bytesPerSample) continue;
    if (namesLayout(row, bitsPerSample, sampleClass)) return row.type;
    if (row.layout == LayoutMatch::kOtherClass) otherClass = &row;
  }
  return otherClass != nullptr ? otherClass->type : kSampleTypeNone;
}

}  // namespace varn
