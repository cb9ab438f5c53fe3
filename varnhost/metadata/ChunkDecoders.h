#pragma once
// One decoder for each kind of chunk that says something a user reads. Each takes the chunk's payload (without
// its 8-byte header) and returns its fields as an ordered JSON object, keys in camelCase; the text listing
// shows the same object (MetadataText). A decoder throws MalformedChunk when the payload cannot be what its id
// says; what it cannot decode is never guessed.
#include <cstdint>
#include <map>
#include <nlohmann/json.hpp>

#include "ChunkBytes.h"

namespace varnhost {

using DecodedChunk = nlohmann::ordered_json;

// What positions in samples are measured against.
struct TimeBase {
  std::uint32_t sampleRate = 0;  // 0: positions stay in samples
};

// A position in samples, and as hh:mm:ss.mmm beside it when there is a rate.
void addPosition(DecodedChunk& into, const char* key, std::uint64_t samples, const TimeBase& time);

// "bext": the broadcast extension.
DecodedChunk decodeBext(const ChunkBytes& payload, const TimeBase& time);
// "LIST" of type "INFO" (payload after the list type): every tag by its common name.
DecodedChunk decodeInfoList(const ChunkBytes& tags);
// "LIST" of type "adtl" (payload after the list type): labels, notes and labelled lengths by cue point id.
std::map<std::uint32_t, DecodedChunk> decodeAssociatedData(const ChunkBytes& entries, const TimeBase& time);
// "cue ": the points, each with its id and position.
DecodedChunk decodeCue(const ChunkBytes& payload, const TimeBase& time);
// "smpl": the sampler fields and the loops.
DecodedChunk decodeSampler(const ChunkBytes& payload);
// "inst": the instrument fields.
DecodedChunk decodeInstrument(const ChunkBytes& payload);
// "iXML": the production fields and the track list.
DecodedChunk decodeIxml(const ChunkBytes& payload);
// An XMP packet: title, creator and description where present.
DecodedChunk decodeXmp(const ChunkBytes& payload);

}  // namespace varnhost
