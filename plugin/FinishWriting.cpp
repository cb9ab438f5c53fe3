// Selector 19: the data chunk closed, the trailing metadata written, the sizes fixed up, the handle gone.
#include <memory>

#include "plugin/HostMetadataBlocks.h"
#include "plugin/VarnWavInterface.h"

namespace varn {

namespace {

constexpr const char* kWriteFinishGeneralKey =
    "$$$/VarnPlugIns/VarnWav/WriteFinishGeneral=Error @0 on finishing the file.";
constexpr const char* kWriteEndMetadataKey =
    "$$$/VarnPlugIns/VarnWav/WriteEndMetadata=Error writing metadata to the end of the file.";

// Finishing fails only when the stream fails while the last bytes and the sizes are written.
constexpr WaveErrorCode kFinishFailureCode = kWaveWriteFailed;

}  // namespace

std::int32_t VarnWavInterface::finishWriting(WaveFileWrapper* handle, std::uint8_t skipTrailingMetadata,
                                             varnapi::HostAudioFormat* format) {
  // The handle is the host's no longer, whatever the outcome.
  std::unique_ptr<WaveFileWrapper> owned(handle);
  WaveResult<> completed = waveError(kFinishFailureCode);
  WaveResult<> trailing;  // nothing to write is written
  WaveFileWriter* file = owned->writer();
  if (file != nullptr && file->endDataChunk()) {
    // A block the host gave that did not reach the file fails the export, as it does before the data; the
    // file's sizes still describe the chunks written whole.
    if (skipTrailingMetadata == 0 && format != nullptr) {
      trailing = writeHostMetadataBlocks(*file, *format, true);
    }
    completed = file->completeFile(trailing.ok());
    if (completed) reportNotCarried(file->notCarried());
  }
  owned.reset();
  if (!completed) {
    showLocalized(kWriteFinishGeneralKey, {tovcore::NumberToUString(kFinishFailureCode)});
    reportWaveError(completed.error());
  }
  if (!trailing) showLocalized(kWriteEndMetadataKey);
  return completed.ok() && trailing.ok() ? kResultOk : kResultFailed;
}

}  // namespace varn
