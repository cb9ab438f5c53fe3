/*
 * Collects what the plug-in says about itself: versions, identity and the formats it imports and
 * exports. The methods log the call and put copies into public fields, which the host can read
 * once the plug-in has answered. Formats add up from call to call, while the other fields hold the
 * last value given.
 */
#include "HostPlugInInfo.h"

namespace varnhost {

using namespace recorded;

namespace {

// Shared by both add methods, so import and export lines have the same layout. The numbers a and b
// end here, as Format has no fields for them.
std::string formatArguments(const char16_t* name, std::int32_t a, const varnapi::AsciiList& ext, std::int32_t b) {
  return utf8(name) + ", " + num(a) + ", " + extensionList(ext) + ", " + num(b);
}

}  // namespace

void HostPlugInInfo::setInterfaceVersion(std::int32_t major, std::int32_t minor) {
  keep("setInterfaceVersion", num(major) + ", " + num(minor), version, std::pair{major, minor});
}
void HostPlugInInfo::setIdentity(const char* id, const char16_t* name) {
  // One call fills two fields here, while keep is given a single field, so logging and storing are
  // separate steps.
  record("setIdentity", str(id) + ", " + utf8(name));
  identifier = str(id);
  displayName = keptText(name);
}
void HostPlugInInfo::addImportFormat(const char16_t* name, std::int32_t a, const varnapi::AsciiList& ext,
                                     std::int32_t b) {
  record("addImportFormat", formatArguments(name, a, ext, b));
  importFormats.push_back({keptText(name), keptList(ext)});
}
void HostPlugInInfo::setModuleVersion(const char* text) {
  keep("setModuleVersion", str(text), moduleVersion, str(text));
}
void HostPlugInInfo::addExportFormat(const char16_t* name, std::int32_t a, const varnapi::AsciiList& ext,
                                     std::int32_t b) {
  record("addExportFormat", formatArguments(name, a, ext, b));
  exportFormats.push_back({keptText(name), keptList(ext)});
}

}  // namespace varnhost
