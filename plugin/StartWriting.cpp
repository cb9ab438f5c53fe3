// Selector 17: a new file from the host's description of the export.
#include <memory>
#include <optional>
#include <vector>

#include "plugin/FormatDescription.h"
#include "plugin/HostMetadataBlocks.h"
#include "plugin/VarnWavInterface.h"
#include "settings/ExportSizeEstimate.h"
#include "settings/VarnWavPrivateSettings.h"
#include "wave/ChannelMask.h"
#include "wave/FormatChunkEncoder.h"

namespace varn {

namespace {

constexpr const char* kWriteStartGeneralKey =
    "$$$/VarnPlugIns/VarnWav/WriteStartGeneral=Error @0 creating file @1.  The destination may be full or no "
    "longer available.";
constexpr const char* kWriteStartMetadataKey =
    "$$$/VarnPlugIns/VarnWav/WriteStartMetadata=Error writing metadata to the start of the file.";

// An export estimated above this (or of unknown length) gets room for a "ds64" chunk.
constexpr std::int64_t kReserveThreshold = 0xF0000000;

using Labels = std::vector<std::uint32_t>;

// The channel order of a file: its labels, and for each file position the host channel that supplies it.
struct ChannelOrder {
  Labels fileLabels;
  std::vector<std::uint64_t> channelMap;  // empty: the host order is kept
};

// Files keep their channels in mask order when every label has a mask bit; otherwise the host's order stays.
ChannelOrder decideChannelOrder(const Labels& hostLabels) {
  ChannelOrder order{hostLabels, {}};
  std::uint32_t mask = 0;
  for (const std::uint32_t label : hostLabels) {
    const int bit = channelMaskBit(label);
    if (bit < 0) return order;
    mask |= 1u << bit;
  }
  order.fileLabels = channelLabelsFromMask(mask, static_cast<std::int32_t>(hostLabels.size()));
  if (order.fileLabels == hostLabels) return order;
  for (const std::uint32_t label : order.fileLabels) {
    for (std::size_t host = 0; host < hostLabels.size(); ++host) {
      if (hostLabels[host] == label) {
        order.channelMap.push_back(host);
        break;
      }
    }
  }
  // A label the host list does not hold (a repeated one became "no position") leaves the channels as they are.
  if (order.channelMap.size() != hostLabels.size()) order.channelMap.clear();
  return order;
}

bool reservesForRF64(const VarnWavPrivateSettings& settings, varnapi::HostAudioFormat& format,
                     std::uint64_t channelCount, std::uint32_t bytesPerSample) {
  if (settings.largeFileSupport() != kRF64Format) return false;
  const std::int64_t duration = format.getDuration();
  return duration == 0 || estimateExportSize(format, duration, channelCount, bytesPerSample) > kReserveThreshold;
}

}  // namespace

std::int32_t VarnWavInterface::startWriting(varnapi::WriteStartRequest* request, WaveFileWrapper** outHandle) {
  const char16_t* pathText = request->getPath();
  const tovcore::UString path = pathText != nullptr ? pathText : u"";
  varnapi::HostAudioFormat* format = request->getAudioFormat();
  *outHandle = nullptr;
  if (format == nullptr) return kResultBadArgument;

  const VarnWavPrivateSettings settings = readExportSettings(*format);
  const SampleTypeInfo* type = findSampleType(settings.sampleType());
  if (type == nullptr) return kResultBadSampleType;

  const auto reportCreateFailure = [&](const WaveError& error) {
    showLocalized(kWriteStartGeneralKey, {tovcore::NumberToUString(error.code), path});
    reportWaveError(error);
    return kResultFailed;
  };

  const std::uint64_t channelCount = format->getChannelCount();
  // Refused before one label is asked for: a frame this wide cannot be written, and asking might not end.
  if (!frameFitsFormatChunk(channelCount, type->bytesPerSample))
    return reportCreateFailure(waveError(kWaveInvalidFormat));
  Labels hostLabels;
  hostLabels.reserve(channelCount);
  for (std::uint64_t channel = 0; channel < channelCount; ++channel) {
    hostLabels.push_back(format->getChannelLabel(channel));
  }
  ChannelOrder order = decideChannelOrder(hostLabels);

  const bool reserve = reservesForRF64(settings, *format, channelCount, type->bytesPerSample);
  const std::uint32_t sampleRate = format->getSampleRate();
  WaveResult<std::unique_ptr<WaveFileWriter>> created =
      createWaveFileForWriting(path, sampleRate, static_cast<std::uint32_t>(channelCount), type->bytesPerSample,
                               type->bitsPerSample, type->sampleClass, order.fileLabels, reserve);
  if (!created) return reportCreateFailure(created.error());
  std::unique_ptr<WaveFileWriter> file = created.take();

  if (!writeHostMetadataBlocks(*file, *format, false)) {
    showLocalized(kWriteStartMetadataKey);
    return kResultFailed;  // the file closes with its header as it stands
  }

  auto* handle = new WaveFileWrapper{std::move(file), 0, settings.sampleType(), std::move(order.channelMap)};
  *outHandle = handle;
  // Reordering moves each host buffer as it is, so the host still hands over the encoding the type asks for.
  request->setSampleAccessFlags(type->accessFlags);
  const tovcore::UString description = formatDescription(settings.sampleType());
  request->setFormatDescription(description.c_str());
  return kResultOk;
}

}  // namespace varn
