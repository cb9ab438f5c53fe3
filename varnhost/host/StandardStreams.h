#pragma once
// "-" as a file argument: standard input or standard output. The plug-in opens files by path and seeks in them
// (a WAV header is fixed up once the samples are written), so a stream passes through a temporary file: input
// is copied into one before the plug-in opens it, output is written to one and copied to standard output once
// the plug-in has finished it. A pipe or FIFO named by its path (/dev/stdin, say) is copied the same way. (The
// raw input of encode is no file for the plug-in: encode reads it in blocks from any stream.)
#include <cstdint>
#include <functional>
#include <string>

#include "StandardStreamName.h"

namespace varnhost {

// Whether two command-line names reach one file, compared as the plug-in will open them (the bytes the host's
// UTF-16 path gives the OS) and by identity, device and inode, whatever links or spellings lead there. An output
// that is its command's input would be destroyed before it is read.
bool namesSameFile(const std::string& a, const std::string& b);

// An input argument as the plug-in reads it.
class InputPath {
 public:
  // Copies standard input, or a pipe, into an unnamed temporary file (on Windows a named one in a spool folder
  // of its own, as output's); throws FileProblem when that fails.
  explicit InputPath(const std::string& argument);
  ~InputPath();
  InputPath(const InputPath&) = delete;
  InputPath& operator=(const InputPath&) = delete;

  // The path to hand the plug-in.
  const std::string& path() const { return path_; }
  // The name to show in messages: the argument, or "standard input".
  const std::string& shown() const { return shown_; }

 private:
  std::string path_;
  std::string shown_;
  int spool_ = -1;
  std::string spoolFolder_;  // where the system has no unnamed files: the named copy's folder
};

// How far a delivery to standard output (or a device or FIFO) got.
struct Delivery {
  enum class Outcome { kComplete, kInterrupted, kReaderClosed };
  Outcome outcome = Outcome::kComplete;
  std::uint64_t sent = 0;   // bytes that reached the target
  std::uint64_t total = 0;  // bytes of the finished file
};

// An output argument as the plug-in writes it. For a stream the plug-in writes a spool file in a folder of
// varnhost's own in $TMPDIR (%TEMP% on Windows), "varnhost-PID-XXXXXX" (mode 0700), where the file does not exist before the
// plug-in makes it: it is written in place, with no replacement beside it. The folder goes when the OutputPath
// does; one that a killed process left is removed by the next OutputPath of a stream, once no process of that
// number runs.
class OutputPath {
 public:
  explicit OutputPath(const std::string& argument);
  // A spool not delivered is removed, with its folder.
  ~OutputPath();
  OutputPath(const OutputPath&) = delete;
  OutputPath& operator=(const OutputPath&) = delete;

  const std::string& path() const { return path_; }
  const std::string& shown() const { return shown_; }
  // The file the plug-in writes, for messages about writing it: the spool names itself and its target.
  std::string writtenShown() const;
  bool toStandardOutput() const { return !spool_.empty(); }
  // Whether standard output is a pipe whose reader has gone already: nothing written now would arrive.
  bool readerGone() const;
  // Copies the finished spool to its target; nothing for a named file. Stops early when `stop` says so
  // (checked between pieces and whenever a signal interrupts a write) or the reader goes. Throws FileProblem
  // when the spool cannot be read or the target takes the bytes for another reason.
  Delivery deliver(const std::function<bool()>& stop);

 private:
  std::string target_;  // the argument: "-", or a device or FIFO to copy into
  std::string path_;
  std::string shown_;
  std::string spoolFolder_;
  std::string spool_;
};

}  // namespace varnhost
