/*
 * Follows a dotted path through a parsed JSON document one step at a time, then turns the value
 * found into text a script can use directly.
 */
#include "InfoField.h"

#include <charconv>

namespace varnhost {

namespace {

std::optional<std::size_t> arrayIndex(const std::string& step) {
  std::size_t index = 0;
  const auto [end, error] = std::from_chars(step.data(), step.data() + step.size(), index);
  if (error != std::errc() || end != step.data() + step.size() || step.empty()) return std::nullopt;
  return index;
}

}  // namespace

std::optional<nlohmann::ordered_json> fieldAt(const nlohmann::ordered_json& document, const std::string& name) {
  const nlohmann::ordered_json* at = &document;
  // For "blocks.0.id" start goes 0, 7, 9 and then 12, past the end. The <= lets a trailing dot
  // count as an empty last step, so "blocks." finds nothing instead of the whole array.
  for (std::size_t start = 0; start <= name.size();) {
    const std::size_t dot = std::min(name.find('.', start), name.size());
    const std::string step = name.substr(start, dot - start);
    if (at->is_object() && at->contains(step)) {
      at = &(*at)[step];
    } else if (const std::optional<std::size_t> index = arrayIndex(step);
               at->is_array() && index && *index < at->size()) {
      at = &(*at)[*index];
    } else {
      return std::nullopt;
    }
    start = dot + 1;
  }
  return *at;
}

std::string bareText(const nlohmann::ordered_json& value) {
  if (value.is_string()) return value.get<std::string>();
  if (value.is_null()) return "";
  return value.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

}  // namespace varnhost
