#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include "tovcore/Api.h"
#include "tovui/Module.h"

namespace tovui {

// Finds the resources embedded in one module, by type and name, case-insensitively.
class TOV_API OS_ResourceManager {
 public:
  explicit OS_ResourceManager(ModuleHandle module);
  ~OS_ResourceManager();
  OS_ResourceManager(const OS_ResourceManager&) = delete;
  OS_ResourceManager& operator=(const OS_ResourceManager&) = delete;

  // The resource's bytes, or nothing when the module holds no such resource. The bytes live as long as the
  // module stays loaded.
  std::optional<std::string_view> FindResource(std::string_view type, std::string_view name) const;
  // The module's version as its version resource gives it (not overridden).
  std::optional<std::string> ModuleVersion() const;
  ModuleHandle Module() const { return module_; }

  static int LiveCount();  // for tests: how many managers exist

 private:
  ModuleHandle module_;
};

// Host side: serve these bytes in place of any module's own resource of that type and name (matched without
// regard to letter case), for example a test's crafted layout; nullopt removes the override again.
TOV_API void SetResourceOverride(std::string_view type, std::string_view name, std::optional<std::string> bytes);

}  // namespace tovui
