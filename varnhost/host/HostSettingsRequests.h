/*
 * Gives the plug-in two request objects it can question and report to. The caller constructs one
 * with a format, sets any further public field, passes it to a plug-in call and afterwards reads
 * the fields the setters filled. Format and sink are raw pointers that are not owned here, so both
 * must outlive the call.
 */
#pragma once
// The requests about an export's settings before it starts: their description (with the size estimate) and
// the settings dialog.
#include <cstdint>
#include <string>

#include "Recorder.h"

namespace varnhost {

class HostExportDescription : public varnapi::ExportDescriptionRequest, public Recorder {
 public:
  explicit HostExportDescription(varnapi::HostAudioFormat* fmt, CallLog* log = nullptr,
                                 varnapi::MessageSink* sink = nullptr)
      : Recorder(log, "request"), format(fmt), messageSink(sink) {}
  varnapi::MessageSink* getMessageSink() override;
  varnapi::HostAudioFormat* getAudioFormat() override;
  void setSizeEstimate(std::uint64_t bytes) override;
  void setExportFlag(bool flag) override;
  void setExportValue(std::int32_t value) override;
  void setDescription(const char16_t* text) override;

  varnapi::HostAudioFormat* format;
  varnapi::MessageSink* messageSink;
  std::uint64_t sizeEstimate = 0;
  bool exportFlag = false;
  // Starts at -1, a value the setter can also store, so -1 alone does not prove that the plug-in
  // stayed silent.
  std::int32_t exportValue = -1;
  std::u16string description;
};

class HostSettingsDialog : public varnapi::SettingsDialogRequest, public Recorder {
 public:
  explicit HostSettingsDialog(varnapi::HostAudioFormat* fmt, CallLog* log = nullptr,
                              varnapi::MessageSink* sink = nullptr)
      : Recorder(log, "request"), format(fmt), messageSink(sink) {}
  varnapi::MessageSink* getMessageSink() override;
  varnapi::HostAudioFormat* getAudioFormat() override;
  void* getParentWindow() override;
  void setCancelled(std::uint8_t value) override;
  std::int64_t getDialogValue() override;

  varnapi::HostAudioFormat* format;
  varnapi::MessageSink* messageSink;
  void* parentWindow = nullptr;
  std::int64_t dialogValue = 0;
  // An int, because -1 lies outside the 0 to 255 that a std::uint8_t answer can bring.
  int cancelled = -1;  // -1: never told
};

}  // namespace varnhost
