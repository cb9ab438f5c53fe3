#include "XmlPayload.h"

#include <algorithm>

namespace varnhost {

pugi::xml_document parseXmlPayload(const ChunkBytes& payload) {
  // Writers pad the document with NULs (a fixed-size chunk they fill in later); the document ends at the first.
  const std::span<const std::byte> all = payload.all();
  const auto end = std::find(all.begin(), all.end(), std::byte{0});
  pugi::xml_document document;
  const pugi::xml_parse_result parsed =
      document.load_buffer(all.data(), static_cast<std::size_t>(end - all.begin()), pugi::parse_default);
  if (!parsed) {
    throw MalformedChunk(std::string("its XML does not parse: ") + parsed.description() + " at byte " +
                         std::to_string(parsed.offset));
  }
  return document;
}

}  // namespace varnhost
