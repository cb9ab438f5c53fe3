#pragma once
#include <cstdint>
#include <exception>
#include <string>
#include "tovcore/Api.h"
#include "tovcore/Text.h"

namespace tovcore {

struct TOV_API ReplacementValue {
  UString text;
};

// The host's one error type. Every host service reports failure by throwing it.
class TOV_API Error : public std::exception {
 public:
  Error(std::int32_t level, std::string keyString, std::uint32_t module, std::int32_t code, bool flag, UString r0,
        UString r1, UString r2, UString r3);
  ~Error() override;

  const char* what() const noexcept override;
  std::int32_t level() const { return level_; }
  const std::string& keyString() const { return keyString_; }
  std::uint32_t module() const { return module_; }
  std::int32_t code() const { return code_; }
  bool flag() const { return flag_; }
  // The localized message with its replacements filled in.
  UString message() const;

 private:
  std::int32_t level_;
  std::string keyString_;
  std::uint32_t module_;
  std::int32_t code_;
  bool flag_;
  UString replacements_[4];
  std::string what_;
};

[[noreturn]] TOV_API void ThrowError(std::int32_t level, const char* keyString, std::uint32_t module, std::int32_t code,
                                     bool flag, const ReplacementValue& r0, const ReplacementValue& r1,
                                     const ReplacementValue& r2, const ReplacementValue& r3);

// Asked before a contract error is thrown; true means "stop in the debugger".
TOV_API bool BreakAfterContractDialog(const char* condition, const char* sourcePath, int line);
TOV_API bool IsDebuggerAttached();

}  // namespace tovcore
