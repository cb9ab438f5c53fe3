// "smpl": what a sampler needs to play the sound (unity note, tuning, SMPTE offset) and its loops.
#include "ChunkDecoders.h"

namespace varnhost {

namespace {

namespace smpl_chunk {
constexpr std::size_t kManufacturer = 0;
constexpr std::size_t kProduct = 4;
constexpr std::size_t kSamplePeriod = 8;  // nanoseconds
constexpr std::size_t kUnityNote = 12;
constexpr std::size_t kPitchFraction = 16;  // of a semitone, as a fraction of 2^32
constexpr std::size_t kSmpteFormat = 20;
constexpr std::size_t kSmpteOffset = 24;
constexpr std::size_t kLoopCount = 28;
constexpr std::size_t kSamplerDataLength = 32;
// The nine 32-bit fixed fields end here: 9 * 4 = 36.
constexpr std::size_t kLoops = 36;
constexpr std::size_t kLoopLength = 24;
// In a loop:
constexpr std::size_t kCueId = 0;
constexpr std::size_t kType = 4;
constexpr std::size_t kStart = 8;
constexpr std::size_t kEnd = 12;
constexpr std::size_t kFraction = 16;
constexpr std::size_t kPlayCount = 20;
}  // namespace smpl_chunk

// An unlisted type is shown as its number in text, 5 as "5", so the field is a string in every
// case.
std::string loopType(std::uint32_t type) {
  switch (type) {
    case 0: return "forward";
    case 1: return "alternating";
    case 2: return "backward";
    default: return std::to_string(type);
  }
}

}  // namespace

DecodedChunk decodeSampler(const ChunkBytes& payload) {
  // The loop arithmetic below relies on this check: with fewer than 36 bytes, the unsigned
  // payload.size() - kLoops would wrap to a huge number.
  payload.require(0, smpl_chunk::kLoops, "the fixed fields of a smpl chunk");
  DecodedChunk out;
  out["manufacturer"] = payload.u32(smpl_chunk::kManufacturer, "manufacturer");
  out["product"] = payload.u32(smpl_chunk::kProduct, "product");
  out["samplePeriod"] = payload.u32(smpl_chunk::kSamplePeriod, "sample period");
  out["unityNote"] = payload.u32(smpl_chunk::kUnityNote, "unity note");
  // Kept as the raw fraction: 0x80000000 is half a semitone, or 50 cents.
  out["pitchFraction"] = payload.u32(smpl_chunk::kPitchFraction, "pitch fraction");
  out["smpteFormat"] = payload.u32(smpl_chunk::kSmpteFormat, "SMPTE format");
  out["smpteOffset"] = payload.u32(smpl_chunk::kSmpteOffset, "SMPTE offset");
  const std::uint32_t count = payload.u32(smpl_chunk::kLoopCount, "loop count");
  // Reported only; the bytes it counts are not read, nor is it checked against the payload.
  out["samplerDataLength"] = payload.u32(smpl_chunk::kSamplerDataLength, "sampler data length");
  // Dividing the room avoids multiplying a count taken from the file. An 84-byte payload has 84 -
  // 36 = 48 bytes for loops, so a count of 2 passes and 3 is refused. Left-over bytes are allowed.
  if (count > (payload.size() - smpl_chunk::kLoops) / smpl_chunk::kLoopLength) {
    throw MalformedChunk("it counts " + std::to_string(count) + " loops but holds " +
                         std::to_string((payload.size() - smpl_chunk::kLoops) / smpl_chunk::kLoopLength));
  }
  DecodedChunk loops = DecodedChunk::array();
  for (std::uint32_t i = 0; i < count; ++i) {
    // Loop 1 starts at 36 + 1 * 24 = 60; within the slice the field offsets count from the start
    // of that loop.
    const ChunkBytes loop =
        payload.slice(smpl_chunk::kLoops + i * smpl_chunk::kLoopLength, smpl_chunk::kLoopLength, "a loop");
    // Zero means the loop repeats without end, so "playCount" is the text "infinite" for 0 and a
    // number otherwise.
    const std::uint32_t playCount = loop.u32(smpl_chunk::kPlayCount, "play count");
    loops.push_back(DecodedChunk{{"cueId", loop.u32(smpl_chunk::kCueId, "cue id")},
                                 {"type", loopType(loop.u32(smpl_chunk::kType, "loop type"))},
                                 {"start", loop.u32(smpl_chunk::kStart, "loop start")},
                                 {"end", loop.u32(smpl_chunk::kEnd, "loop end")},
                                 {"fraction", loop.u32(smpl_chunk::kFraction, "loop fraction")},
                                 {"playCount", playCount == 0 ? DecodedChunk("infinite") : DecodedChunk(playCount)}});
  }
  out["loops"] = std::move(loops);
  return out;
}

}  // namespace varnhost
