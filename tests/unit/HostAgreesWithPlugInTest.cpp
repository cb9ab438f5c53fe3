// varnhost keeps its own copy of what it must know about the plug-in's sample types (a host links no plug-in
// code): the reconciling rule, the code that keeps a type, the names and the types it codes itself. Each copy
// is run here against the plug-in's own rule over every type and code, so that neither can drift.
#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "ExportTarget.h"
#include "HostSampleCodec.h"
#include "settings/VarnWavPrivateSettings.h"
#include "wave/SampleTypes.h"

namespace {

// Every type of the table, and values around and outside it.
std::vector<std::int32_t> typesToTry() {
  std::vector<std::int32_t> types;
  for (const varn::SampleTypeInfo& row : varn::sampleTypes()) types.push_back(row.type);
  types.insert(types.end(), {0, 4, 11, 62, 99, -1, -5});
  return types;
}

const std::vector<std::int32_t> kCodesToTry = {0, 1, 10, 20, 25, 30, 39, 40, 41, 50, -1};

std::int32_t pluginReconciled(std::int32_t type, std::int32_t code) {
  varn::VarnWavPrivateSettings settings;
  settings.setSampleType(type);
  settings.reconcileSampleType(code);
  return settings.sampleType();
}

TEST(HostAgreesWithPlugIn, ReconcilingEveryTypeWithEveryCode) {
  for (const std::int32_t type : typesToTry()) {
    for (const std::int32_t code : kCodesToTry) {
      EXPECT_EQ(varnhost::reconciledSampleType(type, code), pluginReconciled(type, code))
          << "type " << type << ", code " << code;
    }
  }
}

TEST(HostAgreesWithPlugIn, TheCodeThatKeepsEachTypeIsTheOneThePlugInAnnounces) {
  for (const varn::SampleTypeInfo& row : varn::sampleTypes()) {
    const std::int32_t code = varnhost::formatCodeKeeping(row.type);
    EXPECT_EQ(pluginReconciled(row.type, code), row.type) << "type " << row.type;
    // 20-bit integer alone travels without a code: under its announced 24-bit code it would become 24-bit.
    if (code != varnhost::kHostFormatUnspecified) {
      EXPECT_EQ(code, row.hostFormatCode) << "type " << row.type;
    } else {
      EXPECT_EQ(row.type, varn::kSInt20);
    }
  }
  for (const std::int32_t outside : {0, 4, 62, 99, -1}) {
    EXPECT_EQ(varnhost::formatCodeKeeping(outside), varnhost::kHostFormatUnspecified) << outside;
  }
}

TEST(HostAgreesWithPlugIn, TheHostNamesEveryTypeOfTheTableAndNoOther) {
  // clang-format off
  const std::vector<std::pair<std::string, std::int32_t>> names = {
      {"u8", varn::kUInt8},   {"s16", varn::kSInt16},   {"s20", varn::kSInt20},
      {"s24", varn::kSInt24}, {"s32", varn::kSInt32},   {"s64", varn::kSInt64},
      {"f32", varn::kFloat32}, {"f64", varn::kFloat64}, {"legacy16", varn::kFloat3232768},
      {"legacy24", varn::kFloat328388608},
  };
  // clang-format on
  std::set<std::int32_t> named;
  for (const auto& [name, type] : names) {
    EXPECT_EQ(varnhost::parseSampleType(name), type) << name;
    EXPECT_EQ(varnhost::sampleTypeName(type), name);
    named.insert(type);
  }
  std::set<std::int32_t> table;
  for (const varn::SampleTypeInfo& row : varn::sampleTypes()) table.insert(row.type);
  EXPECT_EQ(named, table);
}

TEST(HostAgreesWithPlugIn, TheHostCodesExactlyTheTypesWhoseStoredBytesItExchanges) {
  for (const std::int32_t type : typesToTry()) {
    const varn::SampleTypeInfo* row = varn::findSampleType(type);
    const bool stored = row != nullptr && varnhost::exchangesStoredBytes(row->accessFlags);
    EXPECT_EQ(varnhost::hostCodedBytesPerSample(type), stored ? row->bytesPerSample : 0u) << "type " << type;
  }
}

}  // namespace
