/*
 * Turns each way an export can end into a message and an exit code. runExport asks stopRequested
 * between steps and returns what the matching method here gives. Refusals pair the plug-in's
 * result with a reason found on the host's side, and early stops exit with a signal number added
 * to a base, even when a closed reader and no signal was the cause.
 */
#include "ExportReport.h"

#include <csignal>
#include <iostream>
#include <optional>
#include <string>

#include "Command.h"
#include "Interrupts.h"
#include "host/FileProblem.h"
#include "host/HostSampleCodec.h"

namespace varnhost {

// The host's reason leads, the plug-in's general text follows it.
int ExportReport::startRefused(std::int32_t result) const {
  // Only a bad sample type is explained from the result itself; for other results the reason is
  // looked for at the output path, and there may be none.
  const std::optional<std::string> reason = result == varnapi::kResultBadSampleType
                                                ? "the plug-in knows no sample type " +
                                                      std::to_string(session_.sampleType()) +
                                                      "; the sample types are " + namedSampleTypes()
                                                : writeProblem(output_.path(), output_.writtenShown());
  return refusedWithReason(session_.host(), result, "starting", output_.shown(), reason);
}

// The word passed as what names the step that failed, "writing" or "finishing".
int ExportReport::writeRefused(std::int32_t result, const char* what) const {
  const std::optional<std::string> reason =
      writeStopped(output_.path(), output_.writtenShown(), session_.expectedFileBytes());
  return refusedWithReason(session_.host(), result, what, output_.shown(), reason);
}

bool ExportReport::stopRequested() const { return InterruptWatch::received() != 0 || output_.readerGone(); }

// SIGINT, SIGTERM or SIGHUP, or standard output's reader gone: the file was closed unfinished, keeping what was
// written (a replacement leaves the old file as it was), and nothing was delivered to standard output.
int ExportReport::interrupted() const {
  // stopRequested has two causes, so no signal here means that the reader of the output has gone.
  const int signal = InterruptWatch::received();
  if (signal == 0) {
    std::cerr << "varnhost: " << label_ << ": " << output_.shown()
              << " was closed by its reader before anything was sent; the export was given up\n";
    // Exits as a program ended by a broken pipe would, which is what a shell pipeline expects.
    return kExitSignalBase + kBrokenPipeSignal;
  }
  std::cerr << "varnhost: " << label_ << " interrupted by " << signalName(signal) << "; ";
  // Standard output gets its bytes only in the delivery after finish, so an export stopped before
  // that has sent nothing.
  if (output_.toStandardOutput()) {
    std::cerr << "nothing reached " << output_.shown() << '\n';
  } else {
    std::cerr << output_.shown() << " closed unfinished with " << session_.framesWritten() << " frames\n";
  }
  // With the base of 128, SIGINT, which is 2, gives 130.
  return kExitSignalBase + signal;
}

// A signal, or a reader that went away.
int ExportReport::deliveryStopped(const Delivery& delivery) const {
  const std::string sent = std::to_string(delivery.sent) + " of " + std::to_string(delivery.total) + " bytes";
  // The caller comes here only for an incomplete delivery, so whatever is not a closed reader is
  // taken as a signal.
  if (delivery.outcome == Delivery::Outcome::kReaderClosed) {
    std::cerr << "varnhost: " << label_ << ": " << output_.shown() << " was closed by its reader after " << sent
              << "; the rest was not sent\n";
    return kExitSignalBase + kBrokenPipeSignal;
  }
  const int signal = InterruptWatch::received();
  std::cerr << "varnhost: " << label_ << " interrupted by " << signalName(signal) << "; " << sent << " reached "
            << output_.shown() << ", the rest was not sent\n";
  return kExitSignalBase + signal;
}

// On standard output, or on standard error when the file went there.
int ExportReport::exported(std::uint32_t sampleRate) const {
  // When the file itself goes to standard output, a line of text there would end up among its
  // bytes.
  std::ostream& out = output_.toStandardOutput() ? std::cerr : std::cout;
  out << output_.shown() << ": " << utf8(session_.formatDescription().c_str()) << ", " << session_.channels()
      << (session_.channels() == 1 ? " channel, " : " channels, ") << sampleRate << " Hz, " << session_.framesWritten()
      << " frames\n";
  // Clipping is only a warning: the file is complete and the exit code stays kExitOk. It goes to
  // standard error in either case, apart from the line about the file.
  if (const std::uint64_t clipped = session_.clippedSamples(); clipped > 0) {
    std::cerr << "varnhost: warning: " << clipped << (clipped == 1 ? " sample" : " samples")
              << " beyond full scale clipped to " << sampleTypeName(session_.sampleType()) << '\n';
  }
  return kExitOk;
}

}  // namespace varnhost
