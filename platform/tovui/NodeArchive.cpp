/*
 * Parses the XML of a dialog layout into nested property lists and offers typed lookups on them.
 * ReadNodeArchive checks the outer prop.map and hands its one prop.list to parseList, which has
 * parseValue read each value and is called back by it for nested lists. Reading is strict: an
 * unknown element or a wrong shape ends in ThrowDamagedArchive. The getters treat a missing key as
 * normal and give a fallback, null or an empty value, but a key of the wrong kind counts as
 * damage.
 */
#include "tovui/NodeArchive.h"

#include <pugixml.hpp>

#include <charconv>
#include <limits>

#include "tovcore/Error.h"

namespace tovui::archive {

namespace {

// Deeper nesting than any layout needs is refused rather than followed into a stack overflow.
constexpr int kMaxDepth = 64;

std::string elementName(const pugi::xml_node& node) { return node.name(); }

// The number is read into 64 bits and then held to the range of its declared type, so 2147483648
// passes as unsigned but not as signed, and -1 the other way round.
std::int64_t parseInteger(const pugi::xml_node& element) {
  const std::string type = element.attribute("type").value();
  const std::string size = element.attribute("size").value();
  if (size != "32" || (type != "signed" && type != "unsigned")) {
    ThrowDamagedArchive("an int element with type '" + type + "' and size '" + size + "'");
  }
  const std::string text = element.child_value();
  std::int64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  const bool isSigned = type == "signed";
  const std::int64_t low = isSigned ? std::numeric_limits<std::int32_t>::min() : 0;
  const std::int64_t high =
      isSigned ? std::numeric_limits<std::int32_t>::max() : std::numeric_limits<std::uint32_t>::max();
  // Comparing end with the end of the text refuses trailing characters, as in 12px. Leading spaces
  // and a plus sign fail as well, since from_chars skips neither.
  if (text.empty() || error != std::errc{} || end != text.data() + text.size() || value < low || value > high) {
    ThrowDamagedArchive("the " + type + " 32-bit number '" + text + "'");
  }
  return value;
}

double parseFloat(const pugi::xml_node& element) {
  const std::string text = element.child_value();
  double value = 0;
  // Unlike strtod, from_chars ignores the locale, so the decimal separator is a point on every
  // machine.
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || error != std::errc{} || end != text.data() + text.size()) {
    ThrowDamagedArchive("the number '" + text + "'");
  }
  return value;
}

// Element children only: whitespace between elements is layout, not content.
std::vector<pugi::xml_node> elements(const pugi::xml_node& parent) {
  std::vector<pugi::xml_node> out;
  for (pugi::xml_node child : parent.children()) {
    if (child.type() == pugi::node_element) out.push_back(child);
  }
  return out;
}

// Declared ahead because parseValue and parseList call each other.
PropertyList parseList(const pugi::xml_node& list, int depth);

Value parseArray(const pugi::xml_node& element) {
  const std::vector<pugi::xml_node> children = elements(element);
  // The emptiness test guards children[0]. An array without items still needs its array.type
  // element.
  if (children.empty() || elementName(children[0]) != "array.type") ThrowDamagedArchive("an array without its type");
  Value value;
  value.kind = ValueKind::Array;
  // For an array, text holds the item type and items the content, which is why the loop starts at
  // 1.
  value.text = children[0].child_value();
  if (value.text != "ustring") ThrowDamagedArchive("an array of '" + value.text + "'");
  for (std::size_t i = 1; i < children.size(); ++i) {
    if (elementName(children[i]) != "ustring") ThrowDamagedArchive("an array item '" + elementName(children[i]) + "'");
    value.items.push_back(tovcore::UTF8ToUTF16(children[i].child_value()));
  }
  return value;
}

Value parseValue(const pugi::xml_node& element, int depth) {
  const std::string name = elementName(element);
  Value value;
  if (name == "int") {
    // Any type other than signed is marked unsigned for the moment; parseInteger then refuses
    // whatever is neither.
    value.kind =
        element.attribute("type").value() == std::string("signed") ? ValueKind::SignedInt : ValueKind::UnsignedInt;
    value.integer = parseInteger(element);
  } else if (name == "float") {
    value.kind = ValueKind::Float;
    value.number = parseFloat(element);
  } else if (name == "true" || name == "false") {
    value.kind = ValueKind::Boolean;
    value.boolean = name == "true";
  } else if (name == "ustring") {
    value.kind = ValueKind::UString;
    value.utext = tovcore::UTF8ToUTF16(element.child_value());
  } else if (name == "string") {
    value.kind = ValueKind::String;
    value.text = element.child_value();
  } else if (name == "prop.list") {
    value.kind = ValueKind::List;
    // Only lists raise the depth, since an array holds nothing but ustring items and cannot nest.
    value.list = parseList(element, depth + 1);
  } else if (name == "array") {
    value = parseArray(element);
  } else {
    ThrowDamagedArchive("a value element '" + name + "'");
  }
  return value;
}

PropertyList parseList(const pugi::xml_node& list, int depth) {
  if (depth > kMaxDepth) ThrowDamagedArchive("lists nested too deeply");
  PropertyList out;
  for (const pugi::xml_node& pair : elements(list)) {
    const std::vector<pugi::xml_node> parts = elements(pair);
    // The size test must precede parts[0], as a pair may be empty.
    if (elementName(pair) != "prop.pair" || parts.size() != 2 || elementName(parts[0]) != "key") {
      ThrowDamagedArchive("a list entry that is not a prop.pair of a key and one value");
    }
    // Entries keep the document's order and duplicates are not refused; Find returns the first.
    out.entries.push_back({parts[0].child_value(), parseValue(parts[1], depth)});
  }
  return out;
}

// Null stands for a missing key only, so callers can apply their fallback without hiding a value
// of the wrong kind.
const Value* findOfKind(const PropertyList& list, std::string_view key, ValueKind kind, const char* kindName) {
  const Value* value = list.Find(key);
  if (value != nullptr && value->kind != kind) {
    ThrowDamagedArchive("'" + std::string(key) + "' is not " + kindName);
  }
  return value;
}

}  // namespace

const Value* PropertyList::Find(std::string_view key) const {
  for (const Entry& entry : entries) {
    // The pointer leads into this list and holds only while the list lives and its entries stay
    // unchanged.
    if (entry.key == key) return &entry.value;
  }
  return nullptr;
}

// The phrase completes the message, so callers pass a noun phrase without a full stop: "a node
// without sections" ends the sentence after the colon.
void ThrowDamagedArchive(const std::string& what) {
  tovcore::ThrowError(1, "$$$/tovui/NodeArchive/Damaged=The dialog layout is damaged: @0.", 106, 1, true,
                      {tovcore::UTF8ToUTF16(what)}, {}, {}, {});
}

PropertyList ReadNodeArchive(std::string_view xml) {
  pugi::xml_document document;
  // The document is local to this call. The lists copy their text out of it, so the result does
  // not depend on it.
  const pugi::xml_parse_result parsed =
      document.load_buffer(xml.data(), xml.size(), pugi::parse_default, pugi::encoding_utf8);
  if (!parsed) {
    ThrowDamagedArchive(std::string("XML error at byte ") + std::to_string(parsed.offset) + ": " +
                        parsed.description());
  }
  const std::vector<pugi::xml_node> top = elements(document);
  if (top.size() != 1 || elementName(top[0]) != "prop.map") ThrowDamagedArchive("no prop.map");
  // A missing version attribute reads as empty text and is refused here too.
  if (std::string(top[0].attribute("version").value()) != "4") ThrowDamagedArchive("a prop.map version other than 4");
  const std::vector<pugi::xml_node> lists = elements(top[0]);
  if (lists.size() != 1 || elementName(lists[0]) != "prop.list")
    ThrowDamagedArchive("a prop.map without one prop.list");
  return parseList(lists[0], 0);
}

bool GetBool(const PropertyList& list, std::string_view key, bool fallback) {
  const Value* value = findOfKind(list, key, ValueKind::Boolean, "true or false");
  return value != nullptr ? value->boolean : fallback;
}

std::int64_t GetInteger(const PropertyList& list, std::string_view key, std::int64_t fallback) {
  const Value* value = list.Find(key);
  if (value == nullptr) return fallback;
  // Signed and unsigned integers are separate kinds, so findOfKind with its single kind would not
  // do here.
  if (!value->IsInteger()) ThrowDamagedArchive("'" + std::string(key) + "' is not an integer");
  return value->integer;
}

double GetNumber(const PropertyList& list, std::string_view key, double fallback) {
  const Value* value = list.Find(key);
  if (value == nullptr) return fallback;
  if (value->kind == ValueKind::Float) return value->number;
  // Whole numbers are accepted where a fraction is allowed; the parser's 32-bit values convert to
  // double exactly.
  if (value->IsInteger()) return static_cast<double>(value->integer);
  ThrowDamagedArchive("'" + std::string(key) + "' is not a number");
}

// A missing key and an empty ustring look the same to the caller.
tovcore::UString GetUString(const PropertyList& list, std::string_view key) {
  const Value* value = findOfKind(list, key, ValueKind::UString, "a ustring");
  return value != nullptr ? value->utext : tovcore::UString();
}

std::string GetString(const PropertyList& list, std::string_view key) {
  const Value* value = findOfKind(list, key, ValueKind::String, "a string");
  return value != nullptr ? value->text : std::string();
}

// The result is borrowed from the list passed in, not a copy.
const PropertyList* GetList(const PropertyList& list, std::string_view key) {
  const Value* value = findOfKind(list, key, ValueKind::List, "a prop.list");
  return value != nullptr ? &value->list : nullptr;
}

std::vector<tovcore::UString> GetUStringArray(const PropertyList& list, std::string_view key) {
  const Value* value = findOfKind(list, key, ValueKind::Array, "an array");
  return value != nullptr ? value->items : std::vector<tovcore::UString>();
}

const PropertyList* GetCompound(const PropertyList& list, std::string_view key, std::int64_t aptype) {
  const PropertyList* compound = GetList(list, key);
  // A compound without .aptype reads as -1 and so fails against any other expected type. A missing
  // compound is no error and gives null.
  if (compound != nullptr && GetInteger(*compound, ".aptype", -1) != aptype) {
    ThrowDamagedArchive("'" + std::string(key) + "' is not of .aptype " + std::to_string(aptype));
  }
  return compound;
}

}  // namespace tovui::archive
