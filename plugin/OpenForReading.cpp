/*
 * Opens a wave file for the host and describes an opened one. openForReading turns a path into a
 * WaveFileWrapper, which the host gets as a handle and passes back to getFileInfo. Both derive the
 * sample type from the file's layout, and openForReading refuses a file that has none before a
 * handle exists. getFileInfo fills the host's format from the reader: counts and rates, channel
 * labels, settings text, metadata blocks and duration.
 */
#include <algorithm>
#include <memory>

#include "plugin/FormatDescription.h"
#include "plugin/VarnWavInterface.h"
#include "settings/VarnWavPrivateSettings.h"
#include "wave/ChannelMask.h"
#include "wave/MetadataBlocks.h"
#include "wave/SampleTypes.h"

namespace varn {

namespace {

constexpr const char* kGeneralOpenKey =
    "$$$/VarnPlugIns/VarnWav/GeneralOpen=General error attempting to open file using VarnWav plug-in.";
constexpr const char* kFormatBitFormatKey = "$$$/VarnPlugIns/VarnWav/FormatBitFormat=Unsupported bit depth or format.";

// Unsigned 32-bit on purpose: the host expects the product to wrap rather than saturate.
std::uint32_t bitRateOf(const WaveFileReader& file) {
  // For 16-bit stereo at 44100 Hz this is 2 × 2 × 44100 × 8 = 1411200 bits per second.
  return static_cast<std::uint32_t>(file.bytesPerSample()) * static_cast<std::uint32_t>(file.channelCount()) *
         file.sampleRate() * 8u;
}

// B-format channels W, X, Y, Z; a five-channel file keeps its mask label on the fourth.
void setAmbisonicLabels(varnapi::HostAudioFormat& format, std::int32_t channels) {
  // Two channels get two labels, four or six get four, and five get three.
  const std::int32_t labelled = std::min(channels, channels == 5 ? 3 : 4);
  for (std::int32_t i = 0; i < labelled; ++i) {
    // Adding i relies on the four ambisonic label values being consecutive, in the order W, X, Y,
    // Z.
    format.setChannelLabel(static_cast<std::uint64_t>(i), kLabelAmbisonicW + static_cast<std::uint32_t>(i));
  }
}

// The host's channel count must be set before this runs, because it is read back below to limit
// the labels.
void reportChannelLabels(const WaveFileReader& file, varnapi::HostAudioFormat& format) {
  const std::int32_t channels = file.channelCount();
  const std::vector<std::uint32_t>& labels = file.channelLabels();
  if (labels.empty()) {
    // A plain stereo file is what the host assumes anyway; every other count is told it has no positions.
    if (channels == 2) return;
    for (std::int32_t i = 0; i < channels; ++i) format.setChannelLabel(static_cast<std::uint64_t>(i), kLabelNone);
    return;
  }
  const std::uint64_t hostChannels = format.getChannelCount();
  // The host's count and the label list may differ in length; the smaller one keeps both the index
  // and the host's channels in range.
  const std::uint64_t count = std::min<std::uint64_t>(hostChannels, labels.size());
  for (std::uint64_t i = 0; i < count; ++i) format.setChannelLabel(i, labels[i]);
  // Runs after the mask labels so that the ambisonic ones replace them on the leading channels.
  if (isAmbisonicKind(file.format().formatKind)) setAmbisonicLabels(format, channels);
}

tovcore::UString settingsTextOf(const WaveFileReader& file) {
  VarnWavPrivateSettings settings;
  settings.setSampleType(sampleTypeOf(file.layout()));
  // This setting follows from the file's structure: a single data chunk gives kRF64Format, several
  // give kMultipleDataChunks.
  settings.setLargeFileSupport(file.singleDataChunk() ? kRF64Format : kMultipleDataChunks);
  return settings.toSettingsText();
}

void reportMetadataBlocks(const WaveFileReader& file, varnapi::HostAudioFormat& format) {
  MetadataBlock block;
  // No count is asked for: the listing itself ends the loop. An entry that is neither a block nor
  // the end is skipped, and the index still moves on.
  for (std::int32_t i = 0;; ++i) {
    const BlockListing listing = listMetadataBlock(file, i, block);
    if (listing == BlockListing::kEndOfList) return;
    if (listing == BlockListing::kBlock) format.addMetadataBlock(block.index, block.type, block.size, block.placement);
  }
}

}  // namespace

std::int32_t VarnWavInterface::openForReading(varnapi::OpenFileRequest* request) {
  const char16_t* requestedPath = request->getPath();
  // A null path becomes an empty one, since a string must not be built from a null pointer.
  const tovcore::UString path = requestedPath != nullptr ? requestedPath : u"";
  WaveResult<std::unique_ptr<WaveFileReader>> opened = openWaveFileForReading(path, false);
  if (!opened) {
    // The general message comes first; reportWaveError then adds the particular reason, if it has
    // one.
    showLocalized(kGeneralOpenKey);
    reportWaveError(opened.error());
    return kResultFailed;
  }
  std::unique_ptr<WaveFileReader> file = opened.take();
  const std::int32_t sampleType = sampleTypeOf(file->layout());
  // Returning here destroys the reader through its unique_ptr, and the request has not been given
  // a handle.
  if (sampleType == kSampleTypeNone) {
    showLocalized(kFormatBitFormatKey);
    return kResultUnsupportedFormat;
  }
  auto wrapper = std::make_unique<WaveFileWrapper>();
  wrapper->flags = accessFlagsOf(sampleType);
  wrapper->sampleType = sampleType;
  const std::uint32_t bitRate = bitRateOf(*file);
  // The move below passes on ownership but leaves the reader where it is, so this reference stays
  // valid for the repair report at the end.
  const WaveFileReader& reader = *file;
  wrapper->file = std::move(file);
  // Copied now because the wrapper pointer is null once release() has run.
  const std::uint32_t flags = wrapper->flags;
  // From here on the host owns the handle and closes it with selector 12.
  request->setHandle(wrapper.release()->toHandle());
  request->setSampleAccessFlags(flags);
  request->setBitRate(bitRate);
  request->setFormatDescription(formatDescription(sampleType).c_str());
  // Repairs do not change the result: the open has already succeeded, and the handle is set.
  reportScanRepairs(reader);
  return kResultOk;
}

std::int32_t VarnWavInterface::getFileInfo(WaveFileWrapper* handle, varnapi::HostAudioFormat* format) {
  // A handle of a file being written has nothing to report.
  if (handle->reader() == nullptr) return kResultFailed;
  const WaveFileReader& file = *handle->reader();
  // Must precede reportChannelLabels, which asks the format for this count.
  format->setChannelCount(file.channelCount());
  format->setSampleRate(file.sampleRate());
  format->setSampleFormatCode(hostSampleFormatCode(sampleTypeOf(file.layout())));
  reportChannelLabels(file, *format);
  format->setSettingsText(settingsTextOf(file).c_str());
  reportMetadataBlocks(file, *format);
  format->setDuration(file.frameCount());
  return kResultOk;
}

}  // namespace varn
