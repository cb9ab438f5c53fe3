#pragma once
// What is wrong with a path the host reads or writes, in the system's words: found by the host itself, after
// the plug-in has given its own message, or before the plug-in is asked at all when the host handles the file.
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>

namespace varnhost {

// A file the host could not read or write; main prints it and exits 1.
struct FileProblem : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Standard output (or a pipe the host writes) lost its reader: the write failed with EPIPE.
struct OutputClosed : FileProblem {
  explicit OutputClosed(const std::string& shown) : FileProblem(shown + " was closed by its reader") {}
};

// "cannot read NAME: REASON" when the path cannot be opened for reading as a file (it is opened to find out:
// no permission, no descriptor left), else nothing.
std::optional<std::string> readProblem(const std::string& path, const std::string& shown);
// "cannot write NAME: REASON" when a file cannot be created or replaced at the path, else nothing. Looks only:
// it creates nothing.
std::optional<std::string> writeProblem(const std::string& path, const std::string& shown);
// Why writing to a file that was open for writing stopped: a full file system (no room left, or less than
// `neededBytes`, as when a replacement that could not be finished was removed again), the file gone, or
// nothing known.
std::optional<std::string> writeStopped(const std::string& path, const std::string& shown, std::uint64_t neededBytes);

// "NAME: REASON" for the system error number.
std::string systemProblem(const std::string& what, const std::string& shown, int error);

}  // namespace varnhost
