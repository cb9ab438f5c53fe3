#pragma once
#include <cstdint>
#include <vector>

namespace varn {

enum FormatKind : std::int32_t {
  kFormatUnknown = -1,
  kFormatPCM = 0,
  kFormatFloat = 1,
  kFormatMSADPCM = 2,
  kFormatIMAADPCM = 3,
  kFormatALaw = 4,
  kFormatMuLaw = 5,
  kFormatGSM610 = 6,
  kFormatAmbisonicPCM = 7,
  kFormatAmbisonicFloat = 8,
};

enum SampleClass : std::uint32_t {
  kSampleClassInteger = 1,
  kSampleClassFloat = 2,
  kSampleClassLegacy16_8 = 3,
  kSampleClassLegacy24_0 = 4,
};

// How a file that outgrows 4 GiB is written; a file that is read has no mode.
enum LargeFileMode : std::uint32_t {
  kLargeFileNone = 0,
  kLargeFileSplitDataChunks = 1,  // no reserve; a new "data" chunk before one reaches 4 GiB
  kLargeFileReserveRF64 = 2,      // a "JUNK" reserve that becomes "ds64"; one data chunk, never split
};

inline constexpr std::uint32_t kTagPCM = 1;
inline constexpr std::uint32_t kTagFloat = 3;
inline constexpr std::uint32_t kTagExtensible = 0xFFFE;

constexpr bool isAmbisonicKind(std::int32_t formatKind) {
  return formatKind == kFormatAmbisonicPCM || formatKind == kFormatAmbisonicFloat;
}

// The decoded "fmt " chunk; the writer fills the same record from the other direction.
struct WaveFormat {
  std::uint32_t sampleRate = 0;
  std::int32_t channelCount = 0;
  std::uint32_t bytesPerSample = 0;
  std::uint32_t bitsPerSample = 0;
  std::int32_t formatKind = kFormatUnknown;
  std::uint32_t formatTag = 0;
  std::uint32_t validBits = 0;
  std::vector<std::uint32_t> channelLabels;
  std::vector<std::uint8_t> extraFormatBytes;
  std::uint32_t largeFileMode = kLargeFileNone;
};

}  // namespace varn
