#pragma once
// How one platform finds a resource embedded in a module: linux/ModuleResources_LINUX.cpp reads the ELF notes
// resources/Resources.cmake writes, win/ModuleResources_WIN.cpp the resource section windres compiles.
#include <optional>
#include <string>
#include <string_view>

#include "tovui/Module.h"

namespace tovui::detail {

// The bytes of the module's resource of that type and name (any letter case), read in place.
std::optional<std::string_view> findModuleResource(ModuleHandle module, std::string_view type, std::string_view name);
// The version the module's version resource gives, as text.
std::optional<std::string> moduleVersion(ModuleHandle module);

bool sameIgnoringCase(std::string_view a, std::string_view b);

}  // namespace tovui::detail
