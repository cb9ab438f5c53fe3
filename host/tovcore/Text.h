#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include "tovcore/Api.h"

namespace tovcore {

// Host text is UTF-16; paths become UTF-8 only at the file layer.
using UString = std::u16string;

TOV_API UString AsciiToUTF16(const char* text, std::size_t length);
TOV_API UString AsciiToUTF16(const std::string& text);
// UTF-8 ↔ UTF-16. Bytes that are not well-formed UTF-8 become lone surrogates U+DC80…U+DCFF (one a byte)
// and narrow back to themselves, so any byte string survives the trip both ways. Narrowing any other lone
// surrogate gives U+FFFD: such text has no byte form (File refuses it as a path).
TOV_API std::string UTF16ToUTF8(const UString& text);
TOV_API UString UTF8ToUTF16(const std::string& text);

// Replaces @0 … @9 in order; callers pass empty strings for placeholders a text does not hold.
TOV_API UString ReplaceInString(const UString& text, const UString& r0, const UString& r1, const UString& r2,
                                const UString& r3, const UString& r4, const UString& r5, const UString& r6,
                                const UString& r7, const UString& r8, const UString& r9);

// Parses a decimal i32 (optional leading '-', digits only); throws tovcore::Error when it cannot.
TOV_API void StringToNumber(std::int32_t& out, const UString& text, int flags);

// "%i" widened to UTF-16.
TOV_API UString NumberToUString(std::int64_t value);

}  // namespace tovcore
