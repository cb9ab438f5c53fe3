/*
 * Builds the text under which calls are logged and the copies kept of texts the plug-in passes. A
 * record has the form name.operation(arguments), with the arguments already formatted by the
 * caller. Null pointers are caught before conversion, since making a string from one is undefined.
 */
#include "Recorder.h"

#include <cstdio>

#include "tovcore/Text.h"

namespace varnhost {

std::string utf8(const char16_t* text) { return text == nullptr ? "(null)" : tovcore::UTF16ToUTF8(text); }
std::u16string utf16(const std::string& text) { return tovcore::UTF8ToUTF16(text); }

void Recorder::record(const std::string& operation, const std::string& arguments) const {
  if (log_ != nullptr) log_->add(name_ + "." + operation + "(" + arguments + ")");
}

namespace recorded {

std::string num(std::int64_t value) { return std::to_string(value); }
std::string unum(std::uint64_t value) { return std::to_string(value); }
std::string real(double value) {
  // Seventeen significant digits let a finite double be read back exactly.
  char text[64];
  std::snprintf(text, sizeof text, "%.17g", value);
  return text;
}
std::string str(const char* text) { return text == nullptr ? "(null)" : text; }
std::string extensionList(const varnapi::AsciiList& list) {
  std::string out = "[";
  for (std::size_t i = 0; i < list.size(); ++i) out += (i ? "," : "") + str(list[i]);
  return out + "]";
}

}  // namespace recorded

// Null becomes empty here, whereas keptList stores a null item as "(null)".
std::u16string keptText(const char16_t* text) { return text == nullptr ? u"" : text; }

std::vector<std::string> keptList(const varnapi::AsciiList& list) {
  std::vector<std::string> out;
  for (const char* item : list) out.push_back(recorded::str(item));
  return out;
}

}  // namespace varnhost
