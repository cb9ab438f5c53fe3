/*
 * Carries a failure as a key string with up to four replacement texts, and turns it into readable
 * text through the Localizer. ThrowError is the route from raw arguments to a thrown Error;
 * contract violations throw nothing and go to standard error.
 */
#include "tovcore/Error.h"

#include <cstdio>
#include <string>

#include "tovcore/Localizer.h"

namespace tovcore {

Error::Error(std::int32_t level, std::string keyString, std::uint32_t module, std::int32_t code, bool flag, UString r0,
             UString r1, UString r2, UString r3)
    : level_(level), keyString_(std::move(keyString)), module_(module), code_(code),
      flag_(flag), replacements_{std::move(r0), std::move(r1), std::move(r2), std::move(r3)} {
  // what() is noexcept and returns a bare pointer, so its UTF-8 text is made once here and lives
  // as long as the error. message() localizes afresh on each call.
  what_ = UTF16ToUTF8(message());
}

Error::~Error() = default;

const char* Error::what() const noexcept { return what_.c_str(); }

UString Error::message() const {
  const UString text = Localizer::Get().Localize(keyString_.c_str());
  const UString none;
  return ReplaceInString(text, replacements_[0], replacements_[1], replacements_[2], replacements_[3], none, none, none,
                         none, none, none);
}

void ThrowError(std::int32_t level, const char* keyString, std::uint32_t module, std::int32_t code, bool flag,
                const ReplacementValue& r0, const ReplacementValue& r1, const ReplacementValue& r2,
                const ReplacementValue& r3) {
  throw Error(level, keyString, module, code, flag, r0.text, r1.text, r2.text, r3.text);
}

bool BreakAfterContractDialog(const char* condition, const char* sourcePath, int line) {
  // No dialog in a library: the violation is logged, and only an attached debugger stops.
  std::fprintf(stderr, "contract violation: %s (%s:%d)\n", condition, sourcePath, line);
  return IsDebuggerAttached();
}

}  // namespace tovcore
