#pragma once
// The decoded metadata as info's text shows it: the same objects as the JSON, one field a line, keys in words
// ("originatorReference" → "originator reference"), empty texts left out; a position's time beside its samples; each item of a
// list (cue points, loops, tracks) on a line of its own.
#include <nlohmann/json.hpp>
#include <ostream>

namespace varnhost {

void printMetadataText(std::ostream& out, const nlohmann::ordered_json& metadata, int indent);

}  // namespace varnhost
