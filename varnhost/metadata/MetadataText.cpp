#include "MetadataText.h"

#include <cctype>
#include <functional>
#include <iterator>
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

// Each field of an object in order, with the time addPosition put right after a position ("positionTime"),
// found by looking at the next field only, so that an object of many fields costs no more than their number.
void forEachField(const Json& object,
                  const std::function<void(const std::string& key, const Json& value, const Json* time)>& visit) {
  for (auto field = object.begin(); field != object.end(); ++field) {
    const auto next = std::next(field);
    const bool timed = field->is_number() && next != object.end() && next.key() == field.key() + "Time";
    visit(field.key(), field.value(), timed ? &next.value() : nullptr);
    if (timed) ++field;
  }
}

// A value and its time, if it has one: "24000 (00:00:00.500)".
std::string fieldText(const Json& value, const Json* time) {
  std::string text = scalarText(value);
  if (time != nullptr) text += " (" + scalarText(*time) + ")";
  return text;
}

// An item of a list on one line, its empty fields left out: "id 1, position 24000 (00:00:00.500), label Verse".
std::string itemLine(const Json& item) {
  if (!item.is_object()) return scalarText(item);
  std::string line;
  forEachField(item, [&line](const std::string& key, const Json& value, const Json* time) {
    if (value == "") return;
    line += (line.empty() ? "" : ", ") + words(key) + ' ' + fieldText(value, time);
  });
  return line;
}

void printObject(std::ostream& out, const Json& object, int indent) {
  const std::string pad(static_cast<std::size_t>(indent), ' ');
  forEachField(object, [&out, &pad, indent](const std::string& key, const Json& value, const Json* time) {
    // An empty text field is shown only in the JSON.
    if (key == "block" || value == "") return;
    if (value.is_array()) {
      out << pad << words(key) << ": " << value.size() << '\n';
      std::size_t n = 0;
      for (const Json& item : value) out << pad << "  " << ++n << ". " << itemLine(item) << '\n';
    } else if (value.is_object()) {
      out << pad << words(key) << ":\n";
      printObject(out, value, indent + 2);
    } else {
      out << pad << words(key) << ": " << fieldText(value, time) << '\n';
    }
  });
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
