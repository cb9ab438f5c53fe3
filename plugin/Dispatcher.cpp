#include "plugin/Dispatcher.h"

#include <array>

namespace varn {

namespace {

using namespace varnapi;

using Handler = std::int32_t (*)(VarnWavInterface&, std::uint64_t parameter, void* request);

struct SelectorRow {
  bool needsRequest;
  bool needsParameter;
  std::int32_t missingArgumentResult;
  Handler handler;  // nullptr: no operation (unknown selector)
};

template <typename Request>
Request* takeSink(VarnWavInterface& plugin, void* request) {
  auto* typed = static_cast<Request*>(request);
  plugin.setMessageSink(typed->getMessageSink());
  return typed;
}

WaveFileWrapper* handleOf(std::uint64_t parameter) { return WaveFileWrapper::fromHandle(parameter); }

// Indexed by selector, every selector up to the last in order.
constexpr std::array<SelectorRow, kSelectorLast + 1> kSelectors{{
    // kSelectorDescribePlugIn: self-description, without a sink; the module's version after it when asked.
    {true, false, kResultBadArgument,
     [](VarnWavInterface& p, std::uint64_t parameter, void* r) {
       auto* request = static_cast<PlugInInfoRequest*>(r);
       request->setInterfaceVersion(1, 2);
       const std::int32_t result = p.describePlugIn(request);
       if (result == kResultOk && parameter == kDescribeWithModuleVersion) reportModuleVersion(*request);
       return result;
     }},
    // kSelector1 (answered with 0) and kSelectorShutDown: the request may be null and is not passed.
    {false, false, kResultBadArgument, [](VarnWavInterface& p, std::uint64_t, void*) { return p.onSelector1(); }},
    {false, false, kResultBadArgument, [](VarnWavInterface& p, std::uint64_t, void*) { return p.shutDown(); }},
    // kSelector3: the sink is taken; the template's answer, 0.
    {true, false, kResultBadArgument,
     [](VarnWavInterface& p, std::uint64_t, void* r) { return p.onSelector3(takeSink<Selector3Request>(p, r)); }},
    // kSelector4: the sink is taken and the value 0 notified; the template's answer, not supported.
    {true, false, kResultBadArgument,
     [](VarnWavInterface& p, std::uint64_t, void* r) {
       auto* request = takeSink<Selector4Request>(p, r);
       request->notifyValue(0);
       return p.onSelector4(request);
     }},
    // kSelectorOpenForReading
    {true, false, kResultBadArgument,
     [](VarnWavInterface& p, std::uint64_t, void* r) { return p.openForReading(takeSink<OpenFileRequest>(p, r)); }},
    // kSelectorGetFileInfo
    {true, true, kResultBadArgument,
     [](VarnWavInterface& p, std::uint64_t h, void* r) {
       return p.getFileInfo(handleOf(h), takeSink<HostAudioFormat>(p, r));
     }},
    // kSelectorReadSamples
    {true, true, kResultBadArgument,
     [](VarnWavInterface& p, std::uint64_t h, void* r) {
       return p.readSamples(handleOf(h), static_cast<ReadSamplesRequest*>(r));
     }},
    // kSelectorReadStoredSamples: destination, then count, then offset.
    {true, true, kResultBadArgument,
     [](VarnWavInterface& p, std::uint64_t h, void* r) {
       auto* request = static_cast<ReadSampleBytesRequest*>(r);
       void* destination = request->getDestination();
       const std::int64_t count = request->getByteCount();
       const std::uint64_t offset = request->getByteOffset();
       return p.readStoredSamples(handleOf(h), offset, count, destination);
     }},
    // kSelector9: the template's answer, not supported.
    {true, true, kResultBadArgument,
     [](VarnWavInterface& p, std::uint64_t h, void* r) {
       return p.onSelector9(handleOf(h), static_cast<Selector9Request*>(r));
     }},
    // kSelectorReadMetadataBlock: destination, then length, offset and block index.
    {true, true, kResultBadArgument,
     [](VarnWavInterface& p, std::uint64_t h, void* r) {
       auto* request = static_cast<ReadBlockRequest*>(r);
       void* destination = request->getDestination();
       const std::int64_t length = request->getLength();
       const std::int64_t offset = request->getOffset();
       const std::int32_t index = request->getBlockIndex();
       return p.readMetadataBlock(handleOf(h), index, offset, length, destination);
     }},
    // kSelector11: the parameter alone; the template's answer, not supported.
    {false, true, kResultBadArgument, [](VarnWavInterface& p, std::uint64_t h, void*) { return p.onSelector11(h); }},
    // kSelectorCloseHandle
    {false, true, kResultBadArgument,
     [](VarnWavInterface& p, std::uint64_t h, void*) { return p.closeHandle(handleOf(h)); }},
    // kSelectorGetDefaultFormat
    {true, false, kResultBadArgument,
     [](VarnWavInterface& p, std::uint64_t, void* r) { return p.getDefaultFormat(takeSink<HostAudioFormat>(p, r)); }},
    // kSelectorDescribeExport
    {true, false, kResultBadArgument,
     [](VarnWavInterface& p, std::uint64_t, void* r) {
       return p.describeExport(takeSink<ExportDescriptionRequest>(p, r));
     }},
    // kSelectorEditSettings: value, then parent window, then format; the flag goes back only on success.
    {true, false, kResultBadArgument,
     [](VarnWavInterface& p, std::uint64_t, void* r) {
       auto* request = takeSink<SettingsDialogRequest>(p, r);
       const std::int64_t value = request->getDialogValue();
       void* parent = request->getParentWindow();
       HostAudioFormat* format = request->getAudioFormat();
       std::uint8_t cancelled = 0;
       const std::int32_t result = p.editSettings(format, parent, value, &cancelled);
       if (result == kResultOk) request->setCancelled(cancelled);
       return result;
     }},
    // kSelectorUnused16: nothing.
    {false, false, kResultUnknownSelector, nullptr},
    // kSelectorStartWriting: the handle goes to the host only on success.
    {true, false, kResultBadArgument,
     [](VarnWavInterface& p, std::uint64_t, void* r) {
       auto* request = takeSink<WriteStartRequest>(p, r);
       WaveFileWrapper* handle = nullptr;
       const std::int32_t result = p.startWriting(request, &handle);
       if (result == kResultOk) request->setHandle(handle->toHandle());
       return result;
     }},
    // kSelectorWriteSamples
    {true, true, kResultBadArgument,
     [](VarnWavInterface& p, std::uint64_t h, void* r) {
       return p.writeSamples(handleOf(h), takeSink<WriteSamplesRequest>(p, r));
     }},
    // kSelectorFinishWriting: a missing argument is a failure here, not a bad argument.
    {true, true, kResultFailed,
     [](VarnWavInterface& p, std::uint64_t h, void* r) {
       auto* request = takeSink<WriteFinishRequest>(p, r);
       HostAudioFormat* format = request->getAudioFormat();
       const auto skip = static_cast<std::uint8_t>(request->getSkipTrailingMetadata() & 0xFF);
       return p.finishWriting(handleOf(h), skip, format);
     }},
}};

}  // namespace

std::int32_t dispatch(VarnWavInterface& plugin, std::uint32_t selector, std::uint64_t parameter, void* request) {
  plugin.setMessageSink(nullptr);
  if (selector > kSelectorLast) return kResultUnknownSelector;
  const SelectorRow& row = kSelectors[selector];
  if (row.handler == nullptr) return kResultUnknownSelector;
  const bool argumentMissing = (row.needsRequest && request == nullptr) || (row.needsParameter && parameter == 0);
  if (argumentMissing) return row.missingArgumentResult;
  return row.handler(plugin, parameter, request);
}

}  // namespace varn
