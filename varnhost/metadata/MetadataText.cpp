#include "MetadataText.h"

#include <cctype>
#include <string>

namespace varnhost {

namespace {

using Json = nlohmann::ordered_json;

std::string words(const std::string& key) {
  std::string text;
  for (std::size_t i = 0; i < key.size(); ++i) {
    const auto c = static_cast<unsigned char>(key[i]);
    const bool startsWord = std::isupper(c) && i > 0 && !std::isupper(static_cast<unsigned char>(key[i - 1]));
    if (startsWord) text += ' ';
    text += static_cast<char>(std::tolower(c));
  }
  return text;
}

std::string scalarText(const Json& value) {
  if (value.is_string()) return value.get<std::string>();
  return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

bool isTimeOfPrevious(const Json& object, const std::string& key) {
  constexpr std::string_view kSuffix = "Time";
  if (key.size() <= kSuffix.size() || !key.ends_with(kSuffix)) return false;
  const std::string position = key.substr(0, key.size() - kSuffix.size());
  return object.contains(position) && object[position].is_number();
}

// A number and, when the object has it, its time: "24000 (00:00:00.500)".
std::string fieldText(const Json& object, const std::string& key, const Json& value) {
  std::string text = scalarText(value);
  if (object.contains(key + "Time")) text += " (" + object[key + "Time"].get<std::string>() + ")";
  return text;
}

// An item of a list on one line, its empty fields left out: "id 1, position 24000 (00:00:00.500), label Verse".
std::string itemLine(const Json& item) {
  if (!item.is_object()) return scalarText(item);
  std::string line;
  for (const auto& [key, value] : item.items()) {
    if (isTimeOfPrevious(item, key) || value == "") continue;
    line += (line.empty() ? "" : ", ") + words(key) + ' ' + fieldText(item, key, value);
  }
  return line;
}

void printObject(std::ostream& out, const Json& object, int indent) {
  const std::string pad(static_cast<std::size_t>(indent), ' ');
  for (const auto& [key, value] : object.items()) {
    // An empty text field is shown only in the JSON.
    if (key == "block" || isTimeOfPrevious(object, key) || value == "") continue;
    if (value.is_array()) {
      out << pad << words(key) << ": " << value.size() << '\n';
      std::size_t n = 0;
      for (const Json& item : value) out << pad << "  " << ++n << ". " << itemLine(item) << '\n';
    } else if (value.is_object()) {
      out << pad << words(key) << ":\n";
      printObject(out, value, indent + 2);
    } else {
      out << pad << words(key) << ": " << fieldText(object, key, value) << '\n';
    }
  }
}

}  // namespace

void printMetadataText(std::ostream& out, const nlohmann::ordered_json& metadata, int indent) {
  const std::string pad(static_cast<std::size_t>(indent), ' ');
  for (const auto& [kind, fields] : metadata.items()) {
    out << pad << kind << " (block " << fields["block"].get<int>() << "):\n";
    printObject(out, fields, indent + 2);
  }
}

}  // namespace varnhost
