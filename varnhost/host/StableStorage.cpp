/*
 * Turns a failed flush into a FileProblem; no error code means success. The path is what gets
 * flushed, while the shown name only words the message.
 */
#include "StableStorage.h"

#include "FileProblem.h"
#include "SystemCalls.h"

namespace varnhost {

namespace {

[[noreturn]] void cannotFlush(const std::string& shown, int error) {
  throw FileProblem(systemProblem("cannot flush", shown, error) + " (it may not survive a power cut)");
}

}  // namespace

void flushToStableStorage(const std::string& path, const std::string& shown) {
  if (const std::optional<int> error = sys::flushToStableStorage(path)) cannotFlush(shown, *error);
}

}  // namespace varnhost
