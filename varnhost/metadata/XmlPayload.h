#pragma once
// iXML and XMP are XML documents inside a chunk: parsed whole from the payload, a parse error is the reason
// the chunk is malformed.
#include <pugixml.hpp>

#include "ChunkBytes.h"

namespace varnhost {

// The document, or MalformedChunk with pugixml's description and the byte it stopped at.
pugi::xml_document parseXmlPayload(const ChunkBytes& payload);

}  // namespace varnhost
