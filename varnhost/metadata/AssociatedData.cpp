// "LIST" of type "adtl": texts tied to cue points by id. "labl" is a point's label, "note" a comment on it,
// "ltxt" a length in samples that makes the point a region, with a purpose and its own text.
#include "ChunkDecoders.h"

namespace varnhost {

namespace {

namespace adtl_entry {
constexpr std::size_t kCueId = 0;
constexpr std::size_t kText = 4;  // labl and note
// ltxt:
constexpr std::size_t kLength = 4;
constexpr std::size_t kPurpose = 8;
constexpr std::size_t kLabelledText = 20;
}  // namespace adtl_entry

}  // namespace

std::map<std::uint32_t, DecodedChunk> decodeAssociatedData(const ChunkBytes& entries, const TimeBase& time) {
  std::map<std::uint32_t, DecodedChunk> byCueId;
  forEachSubchunk(entries, [&byCueId, &time](const std::string& id, const ChunkBytes& entry) {
    if (id != "labl" && id != "note" && id != "ltxt") return;  // other entries (a file's own) say nothing here
    DecodedChunk& point = byCueId[entry.u32(adtl_entry::kCueId, "the cue point id of '" + id + "'")];
    if (id == "labl") {
      point["label"] = entry.text(adtl_entry::kText, entry.size() - adtl_entry::kText, "a label");
    } else if (id == "note") {
      point["note"] = entry.text(adtl_entry::kText, entry.size() - adtl_entry::kText, "a note");
    } else {
      addPosition(point, "length", entry.u32(adtl_entry::kLength, "a region's length"), time);
      point["purpose"] = entry.fourCC(adtl_entry::kPurpose, "a region's purpose");
      entry.require(0, adtl_entry::kLabelledText, "a region's fields");
      point["text"] =
          entry.text(adtl_entry::kLabelledText, entry.size() - adtl_entry::kLabelledText, "a region's text");
    }
  });
  return byCueId;
}

}  // namespace varnhost
