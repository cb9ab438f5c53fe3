#include "MetadataDecoding.h"

#include <array>
#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "ChunkDecoders.h"
#include "ReadableUnits.h"

namespace varnhost {

namespace {

constexpr std::int64_t kHeaderBytes = 8;
constexpr std::size_t kListTypeBytes = 4;

// What a block is, before it is read: a preserved chunk with an id decoded here, an XMP packet, or neither.
std::optional<std::string> decodedKind(OpenedFile& file, const ListedBlock& block) {
  if (block.type == kXmpBlockType) return "xmp";
  const std::string text = chunkId(file, block);
  for (const char* kind : {"bext", "LIST", "cue ", "smpl", "inst", "iXML"}) {
    if (text == kind) return text;
  }
  return std::nullopt;
}

// The chunk's payload (an XMP block is one already), or why it was not read.
struct BlockBytes {
  std::vector<std::byte> payload;
  std::string notRead;
};

BlockBytes readPayload(OpenedFile& file, const ListedBlock& block) {
  BlockBytes out;
  // A size from the plug-in is checked before it sizes anything.
  if (block.size < (block.type == kPreservedChunkBlockType ? kHeaderBytes : 0)) {
    out.notRead = "its block holds " + std::to_string(block.size) + " bytes, less than a chunk header";
    return out;
  }
  if (block.size > kLargestDecodedChunk) {
    out.notRead = "it holds " + std::to_string(block.size) + " bytes, more than the " +
                  std::to_string(kLargestDecodedChunk >> 20) + " MiB decoded";
    return out;
  }
  std::vector<std::byte> bytes(static_cast<std::size_t>(block.size));
  if (const std::int32_t result = file.readMetadataBlock(block.index, 0, block.size, bytes.data()); result != 0) {
    out.notRead = "the plug-in did not serve its bytes (result " + std::to_string(result) + ")";
    return out;
  }
  if (block.type == kPreservedChunkBlockType) bytes.erase(bytes.begin(), bytes.begin() + kHeaderBytes);
  out.payload = std::move(bytes);
  return out;
}

struct Decoding {
  TimeBase time;
  nlohmann::ordered_json out = nlohmann::ordered_json::object();
  std::vector<std::pair<std::int32_t, std::map<std::uint32_t, DecodedChunk>>> associated;  // adtl, by block

  std::map<std::string, int> shownOfKind;

  // The second chunk of a kind is "kind-2", and so on. The keys are unique by construction, so an entry is appended
  // without the ordered object's lookup, which is linear: a file of thousands of chunks lists in linear time.
  void add(const std::string& kind, std::int32_t block, DecodedChunk fields) {
    const int n = ++shownOfKind[kind];
    // The block first, then the fields as they come: appended, not looked up (a decoder's keys are its own).
    DecodedChunk entry{{"block", block}};
    auto& entryFields = entry.get_ref<nlohmann::ordered_json::object_t&>();
    for (auto& field : fields.get_ref<nlohmann::ordered_json::object_t&>()) entryFields.push_back(std::move(field));
    out.get_ref<nlohmann::ordered_json::object_t&>().push_back(
        {n == 1 ? kind : kind + "-" + std::to_string(n), std::move(entry)});
  }
};

// A LIST chunk by its list type: INFO tags are shown, adtl entries wait for the cue points.
void decodeList(Decoding& decoding, std::int32_t block, const ChunkBytes& payload) {
  const std::string type = payload.fourCC(0, "the list type");
  const ChunkBytes entries = payload.slice(kListTypeBytes, payload.size() - kListTypeBytes, "the list");
  if (type == "INFO") {
    decoding.add("info", block, decodeInfoList(entries));
  } else if (type == "adtl") {
    decoding.associated.emplace_back(block, decodeAssociatedData(entries, decoding.time));
  }
}

void decodeBlock(Decoding& decoding, const std::string& kind, std::int32_t block, const ChunkBytes& payload) {
  if (kind == "bext") decoding.add("bext", block, decodeBext(payload, decoding.time));
  if (kind == "LIST") decodeList(decoding, block, payload);
  if (kind == "cue ") decoding.add("cue", block, decodeCue(payload, decoding.time));
  if (kind == "smpl") decoding.add("smpl", block, decodeSampler(payload));
  if (kind == "inst") decoding.add("inst", block, decodeInstrument(payload));
  if (kind == "iXML") decoding.add("ixml", block, decodeIxml(payload));
  if (kind == "xmp") decoding.add("xmp", block, decodeXmp(payload));
}

// The key a chunk is shown under when it is malformed or not read: a LIST by its list type where it has one.
std::string shownKind(const std::string& kind, std::span<const std::byte> payload) {
  if (kind == "LIST") {
    const std::string type = payload.size() >= kListTypeBytes ? printableId(payload.first(kListTypeBytes)) : "";
    return type == "INFO" ? "info" : type == "adtl" ? "adtl" : "list";
  }
  if (kind == "cue ") return "cue";
  if (kind == "iXML") return "ixml";
  return kind;
}

// The first cue chunk's points by id (the first point of an id where several share it), looked up once each.
std::map<std::uint32_t, DecodedChunk*> pointsById(Decoding& decoding) {
  std::map<std::uint32_t, DecodedChunk*> byId;
  if (!decoding.out.contains("cue") || !decoding.out["cue"].contains("points")) return byId;
  for (DecodedChunk& point : decoding.out["cue"]["points"]) byId.emplace(point["id"].get<std::uint32_t>(), &point);
  return byId;
}

// Each label and note on the point with its id; those without one under "adtl".
void joinCuePoints(Decoding& decoding) {
  const std::map<std::uint32_t, DecodedChunk*> points = pointsById(decoding);
  for (auto& [block, byId] : decoding.associated) {
    DecodedChunk unmatched = DecodedChunk::array();
    for (auto& [id, fields] : byId) {
      if (const auto point = points.find(id); point != points.end()) {
        point->second->update(fields);
      } else {
        DecodedChunk entry{{"id", id}};
        entry.update(fields);
        unmatched.push_back(std::move(entry));
      }
    }
    if (!unmatched.empty()) decoding.add("adtl", block, DecodedChunk{{"entries", std::move(unmatched)}});
  }
}

}  // namespace

nlohmann::ordered_json decodeMetadata(OpenedFile& file) {
  Decoding decoding;
  decoding.time.sampleRate = file.info().sampleRate;
  for (const ListedBlock& block : file.info().blocks) {
    const std::optional<std::string> kind = decodedKind(file, block);
    if (!kind) continue;
    const BlockBytes bytes = readPayload(file, block);
    if (!bytes.notRead.empty()) {
      decoding.add(shownKind(*kind, {}), block.index, DecodedChunk{{"notDecoded", bytes.notRead}});
      continue;
    }
    try {
      decodeBlock(decoding, *kind, block.index, ChunkBytes(bytes.payload));
    } catch (const MalformedChunk& why) {
      decoding.add(shownKind(*kind, bytes.payload), block.index, DecodedChunk{{"malformed", why.what()}});
    }
  }
  joinCuePoints(decoding);
  return decoding.out;
}

std::string chunkId(OpenedFile& file, const ListedBlock& block) {
  constexpr std::int64_t kIdBytes = 4;
  if (block.type != kPreservedChunkBlockType || block.size < kIdBytes) return "";
  std::array<std::byte, kIdBytes> id{};
  if (file.readMetadataBlock(block.index, 0, kIdBytes, id.data()) != 0) return "";
  return printableId(id);
}

void addPosition(DecodedChunk& into, const char* key, std::uint64_t samples, const TimeBase& time) {
  into[key] = samples;
  if (time.sampleRate != 0) into[std::string(key) + "Time"] = clockTime(samples, time.sampleRate);
}

}  // namespace varnhost
