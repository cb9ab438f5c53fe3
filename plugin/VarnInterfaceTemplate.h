#pragma once
// Every operation a format plug-in can offer, in the order of the virtual table, each with the answer a plug-in
// gives when it does not offer it. ReaderHandle and WriterHandle are the per-file handle types.
#include <cstdint>

#include "VarnRequests.h"
#include "plugin/ResultCodes.h"

namespace varn {

template <typename ReaderHandle, typename WriterHandle>
class VarnInterfaceTemplate {
 public:
  VarnInterfaceTemplate() = default;
  VarnInterfaceTemplate(const VarnInterfaceTemplate&) = delete;
  VarnInterfaceTemplate& operator=(const VarnInterfaceTemplate&) = delete;
  virtual ~VarnInterfaceTemplate() = default;

  virtual std::int32_t describePlugIn(varnapi::PlugInInfoRequest*) { return kResultOk; }
  virtual std::int32_t onSelector1() { return kResultOk; }
  virtual std::int32_t shutDown() { return kResultOk; }
  virtual std::int32_t onSelector3(varnapi::Selector3Request*) { return kResultOk; }
  virtual std::int32_t onSelector4(varnapi::Selector4Request*) { return kResultNotSupported; }
  virtual std::int32_t openForReading(varnapi::OpenFileRequest*) { return kResultNotSupported; }
  virtual std::int32_t getFileInfo(ReaderHandle*, varnapi::HostAudioFormat*) { return kResultNotSupported; }
  virtual std::int32_t readSamples(ReaderHandle*, varnapi::ReadSamplesRequest*) { return kResultNotSupported; }
  virtual std::int32_t readStoredSamples(ReaderHandle*, std::uint64_t /*byteOffset*/, std::int64_t /*byteCount*/,
                                         void* /*destination*/) {
    return kResultNotSupported;
  }
  virtual std::int32_t onSelector9(ReaderHandle*, varnapi::Selector9Request*) { return kResultNotSupported; }
  virtual std::int32_t readMetadataBlock(ReaderHandle*, std::int32_t /*blockIndex*/, std::int64_t /*offset*/,
                                         std::int64_t /*length*/, void* /*destination*/) {
    return kResultNotSupported;
  }
  virtual std::int32_t onSelector11(std::uint64_t /*parameter*/) { return kResultNotSupported; }
  // The one operation the template implements: the handle owns everything of its file.
  virtual std::int32_t closeHandle(ReaderHandle* handle) {
    delete handle;
    return kResultOk;
  }
  virtual std::int32_t getDefaultFormat(varnapi::HostAudioFormat*) { return kResultNotSupported; }
  virtual std::int32_t describeExport(varnapi::ExportDescriptionRequest*) { return kResultNotSupported; }
  virtual std::int32_t editSettings(varnapi::HostAudioFormat*, void* /*parentWindow*/, std::int64_t /*value*/,
                                    std::uint8_t* /*cancelled*/) {
    return kResultNotSupported;
  }
  virtual std::int32_t startWriting(varnapi::WriteStartRequest*, WriterHandle** /*outHandle*/) {
    return kResultNotSupported;
  }
  virtual std::int32_t writeSamples(WriterHandle*, varnapi::WriteSamplesRequest*) { return kResultNotSupported; }
  virtual std::int32_t finishWriting(WriterHandle*, std::uint8_t /*skipTrailingMetadata*/, varnapi::HostAudioFormat*) {
    return kResultNotSupported;
  }
};

// The plug-in family's private layer: no operation of its own, only its own destructor.
template <typename ReaderHandle, typename WriterHandle>
class VarnPrivateInterfaceTemplate : public VarnInterfaceTemplate<ReaderHandle, WriterHandle> {
 public:
  ~VarnPrivateInterfaceTemplate() override = default;
};

}  // namespace varn
