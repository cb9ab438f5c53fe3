// "cue ": a count, then one fixed-size entry a point. The position users mean is the sample offset into the
// data chunk; the other fields matter only to files with several data or playlist chunks.
#include "ChunkDecoders.h"

namespace varnhost {

namespace {

namespace cue_chunk {
constexpr std::size_t kCount = 0;
constexpr std::size_t kPoints = 4;
constexpr std::size_t kPointLength = 24;
// In a point:
constexpr std::size_t kId = 0;
constexpr std::size_t kSampleOffset = 20;
}  // namespace cue_chunk

}  // namespace

DecodedChunk decodeCue(const ChunkBytes& payload, const TimeBase& time) {
  const std::uint32_t count = payload.u32(cue_chunk::kCount, "the count of cue points");
  // The count is checked against the chunk's size before any point is read: a count from the file sizes nothing.
  if (count > (payload.size() - cue_chunk::kPoints) / cue_chunk::kPointLength) {
    throw MalformedChunk("it counts " + std::to_string(count) + " cue points but holds " +
                         std::to_string((payload.size() - cue_chunk::kPoints) / cue_chunk::kPointLength));
  }
  DecodedChunk points = DecodedChunk::array();
  for (std::uint32_t i = 0; i < count; ++i) {
    const std::size_t at = cue_chunk::kPoints + i * cue_chunk::kPointLength;
    DecodedChunk point;
    point["id"] = payload.u32(at + cue_chunk::kId, "a cue point's id");
    addPosition(point, "position", payload.u32(at + cue_chunk::kSampleOffset, "a cue point's offset"), time);
    points.push_back(std::move(point));
  }
  return DecodedChunk{{"points", std::move(points)}};
}

}  // namespace varnhost
