// varnhost keeps its own copy of what it must know about the plug-in's sample types (a host links no plug-in
// code): a row per type with its name, whether it clips and whether it travels as float, the type each host
// code means, the reconciling rule, the code that keeps a type, the default type, and the types it codes
// itself. Each copy is run here against the plug-in's own rule over every type and code, so that neither can
// drift and a row the plug-in gains is missed here loudly.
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

TEST(HostAgreesWithPlugIn, EachCodeMeansTheSameType) {
  for (const std::int32_t code : kCodesToTry) {
    EXPECT_EQ(varnhost::sampleTypeOfHostCode(code), varn::sampleTypeOfHostCode(code)) << "code " << code;
  }
}

TEST(HostAgreesWithPlugIn, BothTakeTheSameTypeForATextWithoutOne) {
  const varnhost::ExportTarget target{u"", varnhost::kHostFormatUnspecified};
  EXPECT_EQ(target.sampleType(), varn::VarnWavPrivateSettings().sampleType());
}

TEST(HostAgreesWithPlugIn, TheHostsRowOfEachTypeSaysWhatThePlugInsRowSays) {
  for (const std::int32_t type : typesToTry()) {
    const varn::SampleTypeInfo* row = varn::findSampleType(type);
    EXPECT_EQ(varnhost::exchangedAsHostFloat(type), varn::exchangedAsHostFloat(type)) << "type " << type;
    // The clip warning counts the samples an integer type cannot hold.
    EXPECT_EQ(varnhost::clipsAtFullScale(type), row != nullptr && row->sampleClass == varn::kSampleClassInteger)
        << "type " << type;
  }
}

TEST(HostAgreesWithPlugIn, TheCodeThatKeepsEachTypeIsTheOneThePlugInAnnounces) {
  for (const varn::SampleTypeInfo& row : varn::sampleTypes()) {
    const std::int32_t code = varnhost::formatCodeKeeping(row.type);
    EXPECT_EQ(pluginReconciled(row.type, code), row.type) << "type " << row.type;
    if (code != varnhost::kHostFormatUnspecified) {
      EXPECT_EQ(code, row.hostFormatCode) << "type " << row.type;
      continue;
    }
    // A type that no code of the host's keeps (20-bit integer: its announced 24-bit code means 24-bit) travels
    // without one.
    for (const std::int32_t hostCode :
         {varn::kHostFormat8Bit, varn::kHostFormat16Bit, varn::kHostFormat24Bit, varn::kHostFormatFloat32}) {
      EXPECT_NE(pluginReconciled(row.type, hostCode), row.type) << "type " << row.type << ", code " << hostCode;
    }
  }
  for (const std::int32_t outside : {0, 4, 62, 99, -1}) {
    EXPECT_EQ(varnhost::formatCodeKeeping(outside), varnhost::kHostFormatUnspecified) << outside;
  }
}

TEST(HostAgreesWithPlugIn, TheHostHasARowForEveryTypeOfTheTableAndNoOther) {
  std::set<std::int32_t> hostTypes;
  std::set<std::string> names;
  for (const varnhost::HostTypeInfo& row : varnhost::hostSampleTypes()) {
    EXPECT_TRUE(hostTypes.insert(row.type).second) << "type " << row.type << " twice";
    EXPECT_TRUE(names.insert(std::string(row.name)).second) << row.name;
    EXPECT_EQ(varnhost::parseSampleType(row.name), row.type) << row.name;
    EXPECT_EQ(varnhost::sampleTypeName(row.type), row.name);
  }
  std::set<std::int32_t> table;
  for (const varn::SampleTypeInfo& row : varn::sampleTypes()) table.insert(row.type);
  EXPECT_EQ(hostTypes, table);
}

TEST(HostAgreesWithPlugIn, TheHostCodesExactlyTheTypesWhoseStoredBytesItExchanges) {
  for (const std::int32_t type : typesToTry()) {
    const varn::SampleTypeInfo* row = varn::findSampleType(type);
    const bool stored = row != nullptr && varnhost::exchangesStoredBytes(row->accessFlags);
    EXPECT_EQ(varnhost::hostCodedBytesPerSample(type), stored ? row->bytesPerSample : 0u) << "type " << type;
  }
}

}  // namespace
