#pragma once
// info --field NAME: one value of info's JSON, found by a path of keys and array indices joined by dots
// ("metadata.bext.description", "blocks.0.id"), printed bare as `soxi -D` prints a duration.
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace varnhost {

// The value at `name`, or nothing when the document has no such field.
std::optional<nlohmann::ordered_json> fieldAt(const nlohmann::ordered_json& document, const std::string& name);
// A string without quotes, null as an empty line, a number or true/false as JSON writes it, an object or array as
// compact JSON.
std::string bareText(const nlohmann::ordered_json& value);

}  // namespace varnhost
