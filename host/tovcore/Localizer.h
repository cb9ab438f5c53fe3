#pragma once
#include <map>
#include <string>
#include "tovcore/Api.h"
#include "tovcore/Text.h"

namespace tovcore {

// Key strings look like "$$$/Group/Name=Default English text". The host may load translations;
// the plug-in never does.
class TOV_API Localizer {
 public:
  static Localizer& Get();

  void Localize(UString& out, const char* keyString) const;
  UString Localize(const char* keyString) const;

  // Host side: replaces the translation catalogue (key without the default text → translation).
  void LoadCatalogue(std::map<std::string, UString> catalogue);

 private:
  std::map<std::string, UString> catalogue_;
};

}  // namespace tovcore
