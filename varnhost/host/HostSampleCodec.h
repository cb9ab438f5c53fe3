#pragma once
// The host's own sample convention, for the sample types whose stored bytes it exchanges with the plug-in
// (the plug-in converts the others to and from 32-bit float itself), and what the host knows of each of the
// plug-in's sample types: its name, and the facts its own rules need.
//
//   type  name  stored item                 decoded float                 encoded from float x
//   50    u8    unsigned 8-bit, 128 = 0     (v - 128) / 128               round(x * 128) + 128, in [0, 255]
//   40    s16   signed 16-bit               v / 32768                     round(x * 32768), in [-32768, 32767]
//   20    s24   signed 24-bit in 3 bytes    v / 2^23                      round(x * 2^23), in [-2^23, 2^23 - 1]
//   30    s20   signed 24-bit container     v / 2^23                      round(x * 2^19), in [-2^19, 2^19 - 1],
//               holding 20 valid bits                                     shifted left 4 (low nibble 0)
//   1     f32   IEEE single                 copied                        copied
//
// All items are little-endian. Rounding is to nearest, ties to even; values beyond the type's range clamp to
// its ends; a NaN encodes as 0 (silence, 128 for u8).
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "VarnValues.h"

namespace varnhost {

// The sample type numbers of the plug-in's settings text.
enum HostSampleType : std::int32_t {
  kTypeFloat32 = 1,
  kTypeFloat3232768 = 2,
  kTypeFloat328388608 = 3,
  kTypeSInt32 = 10,
  kTypeSInt24 = 20,
  kTypeSInt20 = 30,
  kTypeSInt16 = 40,
  kTypeUInt8 = 50,
  kTypeFloat64 = 60,
  kTypeSInt64 = 61,
};

// A host links no plug-in code, so it keeps its own row for each of the plug-in's sample types; the agreement
// tests hold every column against the plug-in's table, so that a type the plug-in gains is missed here loudly.
struct HostTypeInfo {
  std::string_view name;  // on the command line
  std::int32_t type;
  bool integer;           // clips at full scale: the export counts the samples beyond it
  bool exchangedAsFloat;  // the host hands the samples over as 32-bit float (code 40)
};
std::span<const HostTypeInfo> hostSampleTypes();

// Whether a type's samples are clipped at full scale on their way into the file (the integer types).
bool clipsAtFullScale(std::int32_t sampleType);

// Whether the host exchanges a type's samples as 32-bit float: the types the plug-in keeps under the float code.
bool exchangedAsHostFloat(std::int32_t sampleType);

// A name of hostSampleTypes() (exactly, lower case) or a decimal number in the i32
// range. A number is taken as it is, also one that names no type, so that the plug-in's own refusal can be
// reached from the command line. nullopt for anything else.
std::optional<std::int32_t> parseSampleType(std::string_view text);

// Every named type with its number, for messages: "u8 (50), s16 (40), ...".
std::string namedSampleTypes();
// The names alone, for help texts: "u8 s16 ...".
std::string sampleTypeNames();

// The name of a sample type for printing; the decimal number for a type without a name.
std::string sampleTypeName(std::int32_t sampleType);

// Whether the sample access flags a plug-in answers on opening or starting a file let the host exchange the
// stored encoding, rather than 32-bit float.
using varnapi::exchangesStoredBytes;

// Bytes per stored sample of a type the host decodes and encodes itself (1, 20, 30, 40, 50); 0 for any other.
std::uint32_t hostCodedBytesPerSample(std::int32_t sampleType);

// Decodes sampleCount stored samples (interleaved frames, as the plug-in hands them) into as many floats, in the
// same order. false, and nothing written, for a type the host does not code.
bool decodeStoredSamples(std::int32_t sampleType, const std::byte* stored, std::size_t sampleCount, float* destination);

// Encodes one channel of interleaved floats (channelCount per frame) into that channel's stored bytes:
// frameCount items of hostCodedBytesPerSample bytes, contiguous, as the plug-in takes one buffer per channel.
// false, and nothing written, for a type the host does not code or a channel not below channelCount.
bool encodeChannel(std::int32_t sampleType, const float* interleaved, std::size_t frameCount,
                   std::uint32_t channelCount, std::uint32_t channel, std::byte* destination);

// Copies one channel of interleaved floats into a contiguous float buffer: the channel buffers of the types
// the plug-in converts itself hold plain 32-bit float.
void extractFloatChannel(const float* interleaved, std::size_t frameCount, std::uint32_t channelCount,
                         std::uint32_t channel, float* destination);

}  // namespace varnhost
