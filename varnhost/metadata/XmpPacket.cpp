// An XMP packet: the Dublin Core title, creator and description, wherever in the RDF they stand. Each is a
// language alternative or a sequence of rdf:li items, or plain text in older packets.
#include "ChunkDecoders.h"
#include "XmlPayload.h"

namespace varnhost {

namespace {

constexpr std::pair<const char*, const char*> kFields[] = {
    {"dc:title", "title"}, {"dc:creator", "creator"}, {"dc:description", "description"}};

// The items of a property (joined by "; "), or its own text when it has none.
std::string propertyText(const pugi::xml_node& property) {
  std::string text;
  for (const pugi::xpath_node item : property.select_nodes(".//rdf:li")) {
    text += (text.empty() ? "" : "; ") + std::string(item.node().text().get());
  }
  return text.empty() ? property.text().get() : text;
}

}  // namespace

DecodedChunk decodeXmp(const ChunkBytes& payload) {
  const pugi::xml_document document = parseXmlPayload(payload);
  DecodedChunk out = DecodedChunk::object();
  for (const auto& field : kFields) {
    const std::string_view element = field.first;
    const pugi::xml_node property =
        document.find_node([element](const pugi::xml_node& node) { return std::string_view(node.name()) == element; });
    if (property) out[field.second] = propertyText(property);
  }
  return out;
}

}  // namespace varnhost
