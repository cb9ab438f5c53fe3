#pragma once
// The name of the temporary file a replacement is written to: ".<name>.<process>.<eight hex digits>.tmp" beside
// the file it replaces. Hidden, sorted next to that file, and carrying the process that writes it, so that a
// later export to the same path knows one whose process is gone for what a crash left.
//
// Names are in the units the platform's names have: bytes on Linux (std::string), UTF-16 units on Windows
// (std::wstring); both limit a name to 255 of them.
#include <cstdint>
#include <optional>
#include <string>

namespace varn {

// A name too long for the decoration is cut so that the temporary name still fits the file systems' limit
// of 255 units.
std::string temporaryName(const std::string& name, std::uint32_t process, std::uint32_t random);
std::wstring temporaryName(const std::wstring& name, std::uint32_t process, std::uint32_t random);
// The random part of a temporary name, from the system's source of random numbers.
std::uint32_t temporaryNameRandom();
// The process of a temporary file of name; none when candidate is no such name.
std::optional<std::uint32_t> temporaryProcess(const std::string& candidate, const std::string& name);
std::optional<std::uint32_t> temporaryProcess(const std::wstring& candidate, const std::wstring& name);

}  // namespace varn
