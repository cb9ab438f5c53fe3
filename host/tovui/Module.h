#pragma once
#include "tovcore/Api.h"

namespace tovui {
// A loaded module as the OS knows it: on Linux the handle dlopen returns, on Windows its HMODULE.
using ModuleHandle = void*;
}  // namespace tovui
