// Selector 19: the data chunk closed, the trailing metadata written, the sizes fixed up, the handle gone.
#include <memory>

#include "plugin/VarnWavInterface.h"
#include "tovcore/Localizer.h"
#include "wave/MetadataBlocks.h"

namespace varn {

namespace {

constexpr const char* kWriteFinishGeneralKey =
    "$$$/VarnPlugIns/VarnWav/WriteFinishGeneral=Error @0 on finishing the file.";

// Finishing fails only when the stream fails while the last bytes and the sizes are written.
constexpr std::uint32_t kFinishFailureCode = kWaveWriteFailed;

}  // namespace

std::int32_t VarnWavInterface::finishWriting(WaveFileWrapper* handle, std::uint8_t skipTrailingMetadata,
                                             varnapi::HostAudioFormat* format) {
  // The handle is the host's no longer, whatever the outcome.
  std::unique_ptr<WaveFileWrapper> owned(handle);
  std::int32_t result = kResultFailed;
  WaveFile* file = owned->file.get();
  if (file != nullptr && file->endDataChunk()) {
    // The trailing blocks are a courtesy: a failure among them does not fail the file.
    if (skipTrailingMetadata == 0 && format != nullptr) writeMetadataBlocks(*file, *format, true);
    if (file->completeFile()) result = kResultOk;
  }
  owned.reset();
  if (result != kResultOk) {
    const tovcore::UString text = tovcore::Localizer::Get().Localize(kWriteFinishGeneralKey);
    showMessage(tovcore::ReplaceInString(text, tovcore::NumberToUString(kFinishFailureCode), {}, {}, {}, {}, {}, {},
                                         {}, {}, {}));
  }
  return result;
}

}  // namespace varn
