#pragma once
// What an export tells the user and the shell: a refusal with the host's reason, an export stopped on the way,
// and the line about the finished file. Each returns the export's exit code (Command.h).
#include <cstdint>

#include "host/ExportSession.h"
#include "host/StandardStreams.h"

namespace varnhost {

class ExportReport {
 public:
  ExportReport(ExportSession& session, const OutputPath& output, const char* label)
      : session_(session), output_(output), label_(label) {}

  // The plug-in refused to start (selector 17), to write a block ("writing") or to finish ("finishing").
  int startRefused(std::int32_t result) const;
  int writeRefused(std::int32_t result, const char* what) const;

  // A signal arrived or standard output's reader went away.
  bool stopRequested() const;
  // The file was given up unfinished for that reason.
  int interrupted() const;
  // The finished file did not all reach standard output.
  int deliveryStopped(const Delivery& delivery) const;

  // The line about the finished file, and how many samples clipped.
  int exported(std::uint32_t sampleRate) const;

 private:
  ExportSession& session_;
  const OutputPath& output_;
  const char* label_;
};

}  // namespace varnhost
