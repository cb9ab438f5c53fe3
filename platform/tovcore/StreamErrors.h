#pragma once
#include <cerrno>
#include <cstring>

#include "tovcore/Error.h"
#include "tovcore/File.h"

namespace tovcore::detail {

// One place that turns an OS failure on a stream into the host's error.
[[noreturn]] inline void throwStreamError(const char* keyString, std::int32_t code, const File& file, int err) {
  ThrowError(0, keyString, 105, code, true, {file.Path()}, {UTF8ToUTF16(err != 0 ? std::strerror(err) : "end of file")},
             {}, {});
}

}  // namespace tovcore::detail
