// "LIST" of type "INFO": one subchunk a tag, each a text; the tags are shown by their common names.
#include <array>
#include <map>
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
  // The tags in their order, a tag met again keeping its first place and its last text; found by a map, as the
  // ordered object's own lookup is linear and a list may hold a great many tags.
  DecodedChunk out = DecodedChunk::object();
  auto& fields = out.get_ref<DecodedChunk::object_t&>();
  std::map<std::string, std::size_t> placeOf;
  forEachSubchunk(tags, [&fields, &placeOf](const std::string& id, const ChunkBytes& text) {
    const std::string name = tagName(id);
    const auto [place, added] = placeOf.emplace(name, fields.size());
    if (added) {
      fields.push_back({name, textOf(text.all())});
    } else {
      std::next(fields.begin(), static_cast<std::ptrdiff_t>(place->second))->second = textOf(text.all());
    }
  });
  return out;
}

}  // namespace varnhost
