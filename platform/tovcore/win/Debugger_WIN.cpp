/*
 * Reports whether a user-mode debugger is attached to the calling process.
 */
#include <windows.h>

#include "tovcore/Error.h"

namespace tovcore {

bool IsDebuggerAttached() { return ::IsDebuggerPresent() != FALSE; }

}  // namespace tovcore
