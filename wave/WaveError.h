#pragma once
#include <cstdint>

namespace varn {

enum WaveErrorCode : std::uint32_t {
  kWaveOk = 0,
  kWaveFileDoesNotExist = 1,
  kWaveNotAWaveFile = 2,
  kWaveCorruptFile = 3,
  kWaveWriteRefused = 4,
  kWaveNoFormatInfo = 5,
  kWaveFormatChunkTooLarge = 6,
  kWaveInvalidFormat = 7,
  kWaveFormatUnknown = 8,
  kWaveFormatADPCM = 10,
  kWaveFormatIMADVIADPCM = 11,
  kWaveFormatALAW = 12,
  kWaveFormatMULAW = 13,
  kWaveFormatGSM = 14,
  kWaveCreateFailed = 16,
  kWaveWriteFailed = 17,
};

// Why the container refused a file or a write. The format tag is set only with kWaveFormatUnknown.
struct WaveError {
  std::uint32_t code = kWaveOk;
  std::uint32_t formatTag = 0;
};

}  // namespace varn
