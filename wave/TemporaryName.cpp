/*
 * Builds and recognises the names of temporary files, for narrow and wide strings alike. The
 * public overloads only choose the string type; one template composes prefix and decoration, the
 * other takes a candidate apart by the same prefix and suffix. Parsing accepts only the spelling
 * that composing produces, so a change to one needs the matching change in the other.
 */
#include "wave/TemporaryName.h"

#include <charconv>
#include <chrono>
#include <cstdio>
#include <random>

namespace varn {

namespace {

constexpr std::size_t kMaxNameUnits = 255;
constexpr std::size_t kProcessDigits = 10;  // the most a 32-bit process number takes
constexpr std::size_t kRandomDigits = 8;
constexpr char kSuffix[] = ".tmp";
// ".", ".", the process, ".", the random digits, ".tmp"
constexpr std::size_t kDecorationUnits = 3 + kProcessDigits + kRandomDigits + sizeof kSuffix - 1;

// ASCII text in the units of Name.
template <typename Name>
Name ascii(std::string_view text) {
  return Name(text.begin(), text.end());
}

template <typename Name>
Name prefixOf(const Name& name) {
  // The decoration may take 25 units, so at most 230 units of the name are kept. Composing and
  // parsing share this cut, so a shortened name still matches.
  return ascii<Name>(".") + name.substr(0, kMaxNameUnits - kDecorationUnits) + ascii<Name>(".");
}

template <typename Unit>
bool isHexDigit(Unit c) {
  // Lower case only, as %08x writes it.
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
}

template <typename Name>
Name temporaryNameOf(const Name& name, std::uint32_t process, std::uint32_t random) {
  char decoration[kDecorationUnits + 1];
  // Process 4242 and random 0xbeef give "4242.0000beef.tmp"; the longest text, 23 characters,
  // leaves room for the terminator.
  std::snprintf(decoration, sizeof decoration, "%u.%08x%s", static_cast<unsigned>(process),
                static_cast<unsigned>(random), kSuffix);
  return prefixOf(name) + ascii<Name>(decoration);
}

template <typename Name>
std::optional<std::uint32_t> temporaryProcessOf(const Name& candidate, const Name& name) {
  const Name prefix = prefixOf(name);
  const Name suffix = ascii<Name>(kSuffix);
  // Without the length check, prefix and suffix could overlap and the subtraction below would wrap
  // around.
  if (candidate.size() < prefix.size() + suffix.size() || !candidate.starts_with(prefix) ||
      !candidate.ends_with(suffix)) {
    return std::nullopt;
  }
  // What lies between: "<process>.<eight hex digits>".
  const Name middle = candidate.substr(prefix.size(), candidate.size() - prefix.size() - suffix.size());
  const std::size_t dot = middle.find('.');
  if (dot == Name::npos || dot == 0 || dot > kProcessDigits || middle.size() - dot - 1 != kRandomDigits) {
    return std::nullopt;
  }
  for (const auto c : middle.substr(dot + 1)) {
    if (!isHexDigit(c)) return std::nullopt;
  }
  std::string digits;
  for (const auto c : middle.substr(0, dot)) {
    // Checked before narrowing, so that no wide character can turn into a digit.
    if (c < '0' || c > '9') return std::nullopt;
    digits.push_back(static_cast<char>(c));
  }
  std::uint32_t process = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), process);
  // Ten digits can still exceed 32 bits: 4294967296 fails here. A leading zero is refused because
  // %u pads with none.
  if (error != std::errc{} || end != digits.data() + digits.size() || digits.front() == '0') return std::nullopt;
  return process;
}

}  // namespace

std::string temporaryName(const std::string& name, std::uint32_t process, std::uint32_t random) {
  return temporaryNameOf(name, process, random);
}
std::wstring temporaryName(const std::wstring& name, std::uint32_t process, std::uint32_t random) {
  return temporaryNameOf(name, process, random);
}
std::optional<std::uint32_t> temporaryProcess(const std::string& candidate, const std::string& name) {
  return temporaryProcessOf(candidate, name);
}
std::optional<std::uint32_t> temporaryProcess(const std::wstring& candidate, const std::wstring& name) {
  return temporaryProcessOf(candidate, name);
}

std::uint32_t temporaryNameRandom() {
  try {
    std::random_device random;
    return random();
  } catch (...) {
    // No source of random numbers: the clock differs often enough, and a name taken is drawn again.
    return static_cast<std::uint32_t>(std::chrono::steady_clock::now().time_since_epoch().count());
  }
}

}  // namespace varn
