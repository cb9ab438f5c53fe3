#pragma once
// The request that asks the plug-in who it is and which formats it reads and writes.
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "Recorder.h"

namespace varnhost {

class HostPlugInInfo : public varnapi::PlugInInfoRequest, public Recorder {
 public:
  explicit HostPlugInInfo(CallLog* log = nullptr) : Recorder(log, "request") {}
  void setInterfaceVersion(std::int32_t major, std::int32_t minor) override;
  void setIdentity(const char* id, const char16_t* name) override;
  void addImportFormat(const char16_t* name, std::int32_t a, const varnapi::AsciiList& ext, std::int32_t b) override;
  void addExportFormat(const char16_t* name, std::int32_t a, const varnapi::AsciiList& ext, std::int32_t b) override;
  void setModuleVersion(const char* text) override;

  struct Format {
    std::u16string name;
    std::vector<std::string> extensions;
  };
  std::pair<std::int32_t, std::int32_t> version{0, 0};
  std::string identifier;
  std::u16string displayName;
  std::vector<Format> importFormats;
  std::vector<Format> exportFormats;
  std::optional<std::string> moduleVersion;  // when asked for and given
};

}  // namespace varnhost
