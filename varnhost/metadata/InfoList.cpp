// "LIST" of type "INFO": one subchunk a tag, each a text; the tags are shown by their common names.
#include <array>
#include <utility>

#include "ChunkDecoders.h"

namespace varnhost {

namespace {

// clang-format off
constexpr std::array<std::pair<const char*, const char*>, 28> kTagNames{{
    {"INAM", "title"}, {"IART", "artist"}, {"ICMT", "comment"}, {"ISFT", "software"}, {"ICRD", "date"},
    {"IGNR", "genre"}, {"ICOP", "copyright"}, {"IPRD", "album"}, {"IPRT", "track"}, {"ITRK", "track"},
    {"IENG", "engineer"}, {"ITCH", "technician"}, {"IKEY", "keywords"}, {"ISBJ", "subject"}, {"ISRC", "source"},
    {"ISRF", "sourceForm"}, {"IMED", "medium"}, {"ICMS", "commissioned"}, {"ILNG", "language"},
    {"IARL", "archivalLocation"}, {"ICRP", "cropped"}, {"IDIM", "dimensions"}, {"IDPI", "dotsPerInch"},
    {"ILGT", "lightness"}, {"IPLT", "palette"}, {"ISHP", "sharpness"}, {"ISTR", "starring"}, {"ICNT", "country"},
}};
// clang-format on

std::string tagName(const std::string& id) {
  for (const auto& [tag, name] : kTagNames) {
    if (id == tag) return name;
  }
  return id;  // a tag without a common name keeps its id
}

}  // namespace

DecodedChunk decodeInfoList(const ChunkBytes& tags) {
  DecodedChunk out = DecodedChunk::object();
  forEachSubchunk(tags,
                  [&out](const std::string& id, const ChunkBytes& text) { out[tagName(id)] = textOf(text.all()); });
  return out;
}

}  // namespace varnhost
