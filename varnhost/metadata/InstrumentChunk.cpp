// "inst": seven bytes that place a sound on a keyboard.
#include "ChunkDecoders.h"

namespace varnhost {

namespace {

namespace inst_chunk {
constexpr std::size_t kUnshiftedNote = 0;
constexpr std::size_t kFineTune = 1;  // cents, signed
constexpr std::size_t kGain = 2;      // dB, signed
constexpr std::size_t kLowNote = 3;
constexpr std::size_t kHighNote = 4;
constexpr std::size_t kLowVelocity = 5;
constexpr std::size_t kHighVelocity = 6;
constexpr std::size_t kLength = 7;
}  // namespace inst_chunk

// Two's complement by hand: 0x7F stays 127, 0x80 becomes 128 - 256 = -128 and 0xFF becomes -1.
int signedByte(std::uint8_t byte) { return byte < 0x80 ? byte : byte - 0x100; }

}  // namespace

// Values are passed on as stored: notes and velocities are not held to a range, nor is a low bound
// compared with its high one. Only the two signed fields are converted.
DecodedChunk decodeInstrument(const ChunkBytes& payload) {
  // All seven bytes are asked for before the first field is read, so a short payload is refused as
  // a whole chunk. Bytes after the seventh are ignored.
  payload.require(0, inst_chunk::kLength, "the fields of an inst chunk");
  return DecodedChunk{{"unshiftedNote", payload.u8(inst_chunk::kUnshiftedNote, "unshifted note")},
                      {"fineTune", signedByte(payload.u8(inst_chunk::kFineTune, "fine tune"))},
                      {"gain", signedByte(payload.u8(inst_chunk::kGain, "gain"))},
                      {"lowNote", payload.u8(inst_chunk::kLowNote, "low note")},
                      {"highNote", payload.u8(inst_chunk::kHighNote, "high note")},
                      {"lowVelocity", payload.u8(inst_chunk::kLowVelocity, "low velocity")},
                      {"highVelocity", payload.u8(inst_chunk::kHighVelocity, "high velocity")}};
}

}  // namespace varnhost
