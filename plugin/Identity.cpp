/*
 * Tells the host who the plug-in is and brackets the module's life: describePlugIn starts the
 * module, then hands over the name and the one format, offered alike for import and export, and
 * shutDown ends the module. VarnInterface builds a new plug-in object for each call, so what the
 * start sets up has to outlive the object that started it.
 */
#include <optional>
#include <string>
#include <string_view>

#include "Common/Module/Module.h"
#include "plugin/LocalizedText.h"
#include "plugin/VarnWavInterface.h"

namespace varn {

namespace {
constexpr const char* kIdentifier = "60DF8553-00C8-4fd7-8A07-6F25E30AB79C";
constexpr const char* kPlugInNameKey = "$$$/VarnPlugIns/VarnWav/PlugInName=Cantrel Wave Varn plug-in";
constexpr const char* kFormatNameKey = "$$$/VarnPlugIns/VarnWav/FormatNameWAV=Wave PCM";
}  // namespace

std::int32_t VarnWavInterface::describePlugIn(varnapi::PlugInInfoRequest* request) {
  initializeModule();
  const tovcore::UString name = localizedText(kPlugInNameKey);
  request->setIdentity(kIdentifier, name.c_str());
  const tovcore::UString formatName = localizedText(kFormatNameKey);
  const varnapi::AsciiList extensions{"wav", "bwf"};
  request->addImportFormat(formatName.c_str(), 0, extensions, 0);
  request->addExportFormat(formatName.c_str(), 0, extensions, 0);
  return kResultOk;
}

void reportModuleVersion(varnapi::PlugInInfoRequest& request) {
  const std::optional<std::string> version = getResourceManager()->ModuleVersion();
  // Without a version the request is left untouched.
  if (version) request.setModuleVersion(version->c_str());
}

std::int32_t VarnWavInterface::onSelector1() { return kResultOk; }

std::int32_t VarnWavInterface::shutDown() {
  terminateModule();
  return kResultOk;
}

}  // namespace varn
