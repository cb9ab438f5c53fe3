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
  // Reads of an opened file; the user hears of none of these, the host gets the failure as a result.
  kWaveReadRefused = 18,        // a range outside what the file holds, or no place to read into
  kWaveReadFailed = 19,         // the byte stream failed: the file shrank or went away since it was opened
  kWaveNoSuchBlock = 20,        // a metadata block index the file does not have
  kWaveRangeOutsideBlock = 21,  // a byte range outside the metadata block
};

// Why the container refused a file or a write. The format tag is set only with kWaveFormatUnknown.
struct WaveError {
  std::uint32_t code = kWaveOk;
  std::uint32_t formatTag = 0;
};

}  // namespace varn
