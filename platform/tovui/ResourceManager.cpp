#include "tovui/ResourceManager.h"

#include <atomic>

namespace tovui {

namespace {
std::atomic<int> sLive{0};
}

OS_ResourceManager::OS_ResourceManager(ModuleHandle module) : module_(module) { ++sLive; }
OS_ResourceManager::~OS_ResourceManager() { --sLive; }
int OS_ResourceManager::LiveCount() { return sLive; }

std::optional<std::string_view> OS_ResourceManager::FindResource(std::string_view /*type*/,
                                                                 std::string_view /*name*/) const {
  return std::nullopt;
}

}  // namespace tovui
