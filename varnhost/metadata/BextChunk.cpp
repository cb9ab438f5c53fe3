// "bext", the broadcast extension chunk: fixed text fields, the time reference, the UMID, the loudness values of
// version 2, and the coding history that runs to the end of the chunk.
#include <algorithm>
#include <cstdio>

#include "ChunkDecoders.h"

namespace varnhost {

namespace {

namespace bext_chunk {
constexpr std::size_t kDescription = 0;
constexpr std::size_t kDescriptionLength = 256;
constexpr std::size_t kOriginator = 256;
constexpr std::size_t kOriginatorLength = 32;
constexpr std::size_t kOriginatorReference = 288;
constexpr std::size_t kOriginatorReferenceLength = 32;
constexpr std::size_t kDate = 320;
constexpr std::size_t kDateLength = 10;
constexpr std::size_t kTime = 330;
constexpr std::size_t kTimeLength = 8;
constexpr std::size_t kTimeReferenceLow = 338;
constexpr std::size_t kTimeReferenceHigh = 342;
constexpr std::size_t kVersion = 346;
constexpr std::size_t kUmid = 348;
constexpr std::size_t kUmidLength = 64;
constexpr std::size_t kBasicUmidLength = 32;
constexpr std::size_t kLoudnessValue = 412;
constexpr std::size_t kLoudnessRange = 414;
constexpr std::size_t kMaxTruePeakLevel = 416;
constexpr std::size_t kMaxMomentaryLoudness = 418;
constexpr std::size_t kMaxShortTermLoudness = 420;
constexpr std::size_t kCodingHistory = 602;
}  // namespace bext_chunk

// A loudness field left unset holds this.
constexpr std::int16_t kLoudnessUnset = 0x7FFF;
constexpr std::uint16_t kFirstVersionWithLoudness = 2;

bool allZero(std::span<const std::byte> bytes) {
  return std::all_of(bytes.begin(), bytes.end(), [](std::byte b) { return b == std::byte{0}; });
}

// The UMID in hex: 32 bytes for a basic one, 64 for an extended one; nothing when none is set.
std::string umidText(const ChunkBytes& payload) {
  payload.require(bext_chunk::kUmid, bext_chunk::kUmidLength, "the UMID");
  std::span<const std::byte> umid = payload.all().subspan(bext_chunk::kUmid, bext_chunk::kUmidLength);
  if (allZero(umid)) return "";
  if (allZero(umid.subspan(bext_chunk::kBasicUmidLength))) umid = umid.first(bext_chunk::kBasicUmidLength);
  std::string hex;
  for (const std::byte b : umid) {
    char pair[3];
    std::snprintf(pair, sizeof pair, "%02x", std::to_integer<unsigned>(b));
    hex += pair;
  }
  return hex;
}

// The loudness values of version 2, in LU, LUFS or dBTP, stored as hundredths; an unset one is left out.
void addLoudness(DecodedChunk& into, const ChunkBytes& payload) {
  const std::pair<const char*, std::size_t> fields[] = {
      {"loudnessValue", bext_chunk::kLoudnessValue},
      {"loudnessRange", bext_chunk::kLoudnessRange},
      {"maxTruePeakLevel", bext_chunk::kMaxTruePeakLevel},
      {"maxMomentaryLoudness", bext_chunk::kMaxMomentaryLoudness},
      {"maxShortTermLoudness", bext_chunk::kMaxShortTermLoudness},
  };
  for (const auto& [key, at] : fields) {
    const std::int16_t value = payload.i16(at, key);
    if (value != kLoudnessUnset) into[key] = value / 100.0;
  }
}

}  // namespace

DecodedChunk decodeBext(const ChunkBytes& payload, const TimeBase& time) {
  // Every field before the coding history is fixed; a chunk shorter than that is not a bext chunk.
  payload.require(0, bext_chunk::kCodingHistory, "the fixed fields of a bext chunk");
  DecodedChunk out;
  out["description"] = payload.text(bext_chunk::kDescription, bext_chunk::kDescriptionLength, "description");
  out["originator"] = payload.text(bext_chunk::kOriginator, bext_chunk::kOriginatorLength, "originator");
  out["originatorReference"] =
      payload.text(bext_chunk::kOriginatorReference, bext_chunk::kOriginatorReferenceLength, "originator reference");
  out["originationDate"] = payload.text(bext_chunk::kDate, bext_chunk::kDateLength, "origination date");
  out["originationTime"] = payload.text(bext_chunk::kTime, bext_chunk::kTimeLength, "origination time");
  const std::uint64_t timeReference = std::uint64_t{payload.u32(bext_chunk::kTimeReferenceHigh, "time reference")}
                                          << 32 |
                                      payload.u32(bext_chunk::kTimeReferenceLow, "time reference");
  addPosition(out, "timeReference", timeReference, time);
  const std::uint16_t version = payload.u16(bext_chunk::kVersion, "version");
  out["version"] = version;
  if (const std::string umid = umidText(payload); !umid.empty()) out["umid"] = umid;
  if (version >= kFirstVersionWithLoudness) addLoudness(out, payload);
  out["codingHistory"] =
      payload.text(bext_chunk::kCodingHistory, payload.size() - bext_chunk::kCodingHistory, "coding history");
  return out;
}

}  // namespace varnhost
