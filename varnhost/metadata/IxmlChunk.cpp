// "iXML": the field recorder's XML (root BWFXML): the production fields and the track list.
#include "ChunkDecoders.h"
#include "XmlPayload.h"

namespace varnhost {

namespace {

// clang-format off
constexpr std::pair<const char*, const char*> kProductionFields[] = {
    {"PROJECT", "project"}, {"SCENE", "scene"}, {"TAKE", "take"}, {"TAPE", "tape"}, {"NOTE", "note"},
    {"CIRCLED", "circled"}, {"FILE_UID", "fileUid"},
};
constexpr std::pair<const char*, const char*> kTrackFields[] = {
    {"CHANNEL_INDEX", "channelIndex"}, {"INTERLEAVE_INDEX", "interleaveIndex"}, {"NAME", "name"},
    {"FUNCTION", "function"},
};
// clang-format on

void addTextFields(DecodedChunk& into, const pugi::xml_node& node,
                   std::span<const std::pair<const char*, const char*>> fields) {
  // Keys come out in the order of the table, not of the XML, and the first element of a name
  // counts. An absent element adds no key, while an empty one adds an empty string. The text is
  // copied into the JSON, so it outlives the parsed document.
  for (const auto& [element, key] : fields) {
    if (const pugi::xml_node field = node.child(element)) into[key] = field.text().get();
  }
}

}  // namespace

DecodedChunk decodeIxml(const ChunkBytes& payload) {
  const pugi::xml_document document = parseXmlPayload(payload);
  const pugi::xml_node root = document.child("BWFXML");
  // Well-formed XML with another root ends here; decodeMetadata catches the exception and lists
  // the chunk as malformed.
  if (!root) throw MalformedChunk("its XML has no BWFXML element");
  DecodedChunk out = DecodedChunk::object();
  addTextFields(out, root, kProductionFields);
  // "tracks" appears only when the list element does; a list without TRACK children gives an empty
  // array.
  if (const pugi::xml_node list = root.child("TRACK_LIST")) {
    DecodedChunk tracks = DecodedChunk::array();
    for (const pugi::xml_node track : list.children("TRACK")) {
      DecodedChunk fields = DecodedChunk::object();
      addTextFields(fields, track, kTrackFields);
      tracks.push_back(std::move(fields));
    }
    out["tracks"] = std::move(tracks);
  }
  return out;
}

}  // namespace varnhost
