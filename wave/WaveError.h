#pragma once
#include <cstdint>

namespace varn {

// Why an operation failed. There is no code for success: a WaveError is always a failure, for a reason.
enum WaveErrorCode : std::uint32_t {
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
  // An open failed past the checks that name a reason (the file vanished or could not be opened again); the
  // user hears only the general message.
  kWaveOpenFailed = 22,
};

// What the destination of an export found in the way, where the user needs more than the code to act on it.
enum class DestinationProblem : std::uint8_t {
  kNone,
  kReadOnly,      // an existing file the caller may not write
  kOtherLinks,    // an existing file with other hard links, which a replacement would leave with the old content
  kStickyFolder,  // a folder in which only the file's owner (or the folder's) may replace it
  kMountPoint,    // a file mounted over the path: no rename can replace it
  kChanged,       // the file or the new file beside it became another file during the export
  kRenameFailed,  // the new file could not take the old one's place
  kNotFlushed,    // the new file could not be flushed to stable storage
};

// Why the container refused a file or a write. The format tag is set only with kWaveFormatUnknown; the
// destination problem and the system's error number (0: none) only with kWaveCreateFailed or kWaveWriteFailed.
struct WaveError {
  explicit WaveError(WaveErrorCode why, std::uint32_t tag = 0, DestinationProblem problem = DestinationProblem::kNone,
                     int systemErrorNumber = 0)
      : code(why), formatTag(tag), destination(problem), systemError(systemErrorNumber) {}

  WaveErrorCode code;
  std::uint32_t formatTag;
  DestinationProblem destination;
  int systemError;
};

}  // namespace varn
