#include "wave/TemporaryName.h"

#include <charconv>
#include <cstdio>

namespace varn {

namespace {

constexpr std::size_t kMaxNameBytes = 255;
constexpr std::size_t kProcessDigits = 10;  // the most a 32-bit process number takes
constexpr std::size_t kRandomDigits = 8;
constexpr char kSuffix[] = ".tmp";
// ".", ".", the process, ".", the random digits, ".tmp"
constexpr std::size_t kDecorationBytes = 3 + kProcessDigits + kRandomDigits + sizeof kSuffix - 1;

std::string prefixOf(const std::string& name) { return "." + name.substr(0, kMaxNameBytes - kDecorationBytes) + "."; }

bool isHexDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); }

}  // namespace

std::string temporaryName(const std::string& name, std::uint32_t process, std::uint32_t random) {
  char decoration[kDecorationBytes + 1];
  std::snprintf(decoration, sizeof decoration, "%u.%08x%s", static_cast<unsigned>(process),
                static_cast<unsigned>(random), kSuffix);
  return prefixOf(name) + decoration;
}

std::optional<std::uint32_t> temporaryProcess(const std::string& candidate, const std::string& name) {
  const std::string prefix = prefixOf(name);
  const std::string_view suffix = kSuffix;
  if (candidate.size() < prefix.size() + suffix.size() || !candidate.starts_with(prefix) ||
      !candidate.ends_with(suffix)) {
    return std::nullopt;
  }
  // What lies between: "<process>.<eight hex digits>".
  const std::string_view middle =
      std::string_view(candidate).substr(prefix.size(), candidate.size() - prefix.size() - suffix.size());
  const std::size_t dot = middle.find('.');
  if (dot == std::string_view::npos || dot == 0 || dot > kProcessDigits || middle.size() - dot - 1 != kRandomDigits) {
    return std::nullopt;
  }
  for (const char c : middle.substr(dot + 1)) {
    if (!isHexDigit(c)) return std::nullopt;
  }
  std::uint32_t process = 0;
  const auto [end, error] = std::from_chars(middle.data(), middle.data() + dot, process);
  if (error != std::errc{} || end != middle.data() + dot || middle.front() == '0') return std::nullopt;
  return process;
}

}  // namespace varn
