#include "tovcore/Text.h"

#include <array>
#include <cstdio>

#include "tovcore/Error.h"

namespace tovcore {

UString AsciiToUTF16(const char* text, std::size_t length) {
  UString out;
  out.reserve(length);
  for (std::size_t i = 0; i < length; ++i) out.push_back(static_cast<char16_t>(static_cast<unsigned char>(text[i])));
  return out;
}

UString AsciiToUTF16(const std::string& text) { return AsciiToUTF16(text.data(), text.size()); }

namespace {

// Bytes that are not well-formed UTF-8 (a stray or truncated sequence, an overlong form, an encoded surrogate,
// a value past U+10FFFF) travel as lone surrogates U+DC80…U+DCFF, one a byte, the way other runtimes escape
// them; narrowing turns them back. So every byte string a file name can hold reaches UTF-16 and returns as
// itself, and no two names meet in one.
constexpr std::uint32_t kByteEscape = 0xDC00;

bool isEscapedByte(std::uint32_t unit) { return unit >= kByteEscape + 0x80 && unit <= kByteEscape + 0xFF; }

bool isContinuation(unsigned char b) { return (b & 0xC0) == 0x80; }

// The code point of the well-formed sequence at text[i], and its length; length 0 when there is none.
std::uint32_t decodeSequence(const std::string& text, std::size_t i, std::size_t& length) {
  const auto b = static_cast<unsigned char>(text[i]);
  length = 0;
  if (b < 0x80) {
    length = 1;
    return b;
  }
  std::size_t extra = 0;
  std::uint32_t smallest = 0;  // below it a sequence of this length is overlong
  if ((b & 0xE0) == 0xC0) {
    extra = 1;
    smallest = 0x80;
  } else if ((b & 0xF0) == 0xE0) {
    extra = 2;
    smallest = 0x800;
  } else if ((b & 0xF8) == 0xF0) {
    extra = 3;
    smallest = 0x10000;
  } else {
    return 0;
  }
  if (text.size() - i <= extra) return 0;
  std::uint32_t c = b & (0x3Fu >> extra);
  for (std::size_t k = 1; k <= extra; ++k) {
    const auto next = static_cast<unsigned char>(text[i + k]);
    if (!isContinuation(next)) return 0;
    c = (c << 6) | (next & 0x3Fu);
  }
  if (c < smallest || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return 0;
  length = extra + 1;
  return c;
}

void appendUTF8(std::string& out, std::uint32_t c) {
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (c >> 6)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (c >> 12)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (c >> 18)));
    out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

}  // namespace

std::string UTF16ToUTF8(const UString& text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    std::uint32_t c = text[i];
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
      c = 0x10000 + ((c - 0xD800) << 10) + (static_cast<std::uint32_t>(text[i + 1]) - 0xDC00);
      ++i;
    } else if (isEscapedByte(c)) {
      out.push_back(static_cast<char>(c - kByteEscape));
      continue;
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      c = 0xFFFD;  // a lone surrogate that stands for no byte has no UTF-8 form
    }
    appendUTF8(out, c);
  }
  return out;
}

UString UTF8ToUTF16(const std::string& text) {
  UString out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    std::size_t length = 0;
    std::uint32_t c = decodeSequence(text, i, length);
    if (length == 0) {
      c = kByteEscape + static_cast<unsigned char>(text[i]);
      length = 1;
    }
    i += length;
    if (c >= 0x10000) {
      c -= 0x10000;
      out.push_back(static_cast<char16_t>(0xD800 + (c >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + (c & 0x3FF)));
    } else {
      out.push_back(static_cast<char16_t>(c));
    }
  }
  return out;
}

UString ReplaceInString(const UString& text, const UString& r0, const UString& r1, const UString& r2, const UString& r3,
                        const UString& r4, const UString& r5, const UString& r6, const UString& r7, const UString& r8,
                        const UString& r9) {
  const std::array<const UString*, 10> values{&r0, &r1, &r2, &r3, &r4, &r5, &r6, &r7, &r8, &r9};
  UString out;
  out.reserve(text.size());
  // One pass, so a replacement that itself holds "@1" is never replaced again.
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == u'@' && i + 1 < text.size() && text[i + 1] >= u'0' && text[i + 1] <= u'9') {
      out += *values[static_cast<std::size_t>(text[i + 1] - u'0')];
      ++i;
    } else {
      out.push_back(text[i]);
    }
  }
  return out;
}

void StringToNumber(std::int32_t& out, const UString& text, int /*flags*/) {
  std::size_t i = 0;
  bool negative = false;
  if (i < text.size() && text[i] == u'-') {
    negative = true;
    ++i;
  }
  if (i == text.size()) {
    ThrowError(0, "$$$/tovcore/utility/Error/NotANumber=The text is not a number.", 105, 30, true, {}, {}, {}, {});
  }
  std::int64_t value = 0;
  for (; i < text.size(); ++i) {
    if (text[i] < u'0' || text[i] > u'9') {
      ThrowError(0, "$$$/tovcore/utility/Error/NotANumber=The text is not a number.", 105, 30, true, {}, {}, {}, {});
    }
    value = value * 10 + (text[i] - u'0');
    if (value > 2147483648LL) {
      ThrowError(0, "$$$/tovcore/utility/Error/NumberOutOfRange=The number is out of range.", 105, 31, true, {}, {}, {},
                 {});
    }
  }
  if (negative) value = -value;
  if (value > 2147483647LL) {
    ThrowError(0, "$$$/tovcore/utility/Error/NumberOutOfRange=The number is out of range.", 105, 31, true, {}, {}, {},
               {});
  }
  out = static_cast<std::int32_t>(value);
}

UString NumberToUString(std::int64_t value) {
  char digits[32];
  const int n = std::snprintf(digits, sizeof digits, "%lli", static_cast<long long>(value));
  return AsciiToUTF16(digits, static_cast<std::size_t>(n));
}

}  // namespace tovcore
