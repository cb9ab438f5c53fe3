// The resources embedded in a module, as the platform embeds them (ModuleResources.h), and the host's overrides.
#include "tovui/ResourceManager.h"

#include <atomic>
#include <map>
#include <mutex>

#include "ModuleResources.h"

namespace tovui {

namespace {

std::atomic<int> sLive{0};

// Only ASCII letters change, whatever the locale; other bytes, such as those of UTF-8 text, pass
// through.
char upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

// Upper case makes lookups ignore letter case. The zero byte keeps the two parts apart, so AB with
// C and A with BC give different keys.
std::string overrideKey(std::string_view type, std::string_view name) {
  std::string key;
  for (char c : type) key += upper(c);
  key += '\0';
  for (char c : name) key += upper(c);
  return key;
}

std::mutex sOverrideLock;
// The table is built on first use, so an override set during static initialisation finds it ready.
// Callers hold sOverrideLock.
std::map<std::string, std::string>& overrides() {
  static std::map<std::string, std::string> table;
  return table;
}

std::optional<std::string_view> findOverride(std::string_view type, std::string_view name) {
  const std::lock_guard lock(sOverrideLock);
  const auto found = overrides().find(overrideKey(type, name));
  if (found == overrides().end()) return std::nullopt;
  // The view points at the string in the table and holds until that entry is replaced or erased;
  // changes to other entries do not move it.
  return std::string_view(found->second);
}

}  // namespace

bool detail::sameIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (upper(a[i]) != upper(b[i])) return false;
  }
  return true;
}

OS_ResourceManager::OS_ResourceManager(ModuleHandle module) : module_(module) { ++sLive; }
OS_ResourceManager::~OS_ResourceManager() { --sLive; }
int OS_ResourceManager::LiveCount() { return sLive; }

std::optional<std::string_view> OS_ResourceManager::FindResource(std::string_view type, std::string_view name) const {
  // Overrides come before the module test, so they work even for a manager without a module.
  if (auto replaced = findOverride(type, name)) return replaced;
  if (module_ == nullptr) return std::nullopt;
  return detail::findModuleResource(module_, type, name);
}

std::optional<std::string> OS_ResourceManager::ModuleVersion() const {
  if (module_ == nullptr) return std::nullopt;
  return detail::moduleVersion(module_);
}

void SetResourceOverride(std::string_view type, std::string_view name, std::optional<std::string> bytes) {
  const std::lock_guard lock(sOverrideLock);
  // An empty string is still an override; only nullopt removes the entry and lets the module's own
  // resource show again.
  if (bytes) {
    overrides()[overrideKey(type, name)] = std::move(*bytes);
  } else {
    overrides().erase(overrideKey(type, name));
  }
}

}  // namespace tovui
