#pragma once
#include "NativeFile.h"
#include "tovcore/Error.h"
#include "tovcore/File.h"

namespace tovcore::detail {

// One place that turns a system failure on a stream into the host's error.
[[noreturn]] inline void throwStreamError(const char* keyString, std::int32_t code, const File& file, SystemError err) {
  ThrowError(0, keyString, 105, code, true, {file.Path()}, {systemErrorText(err)}, {}, {});
}

}  // namespace tovcore::detail
