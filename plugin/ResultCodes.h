#pragma once
// The plug-in answers with the host interface's result codes.
#include "VarnValues.h"

namespace varn {

using varnapi::kResultBadArgument;
using varnapi::kResultBadSampleType;
using varnapi::kResultFailed;
using varnapi::kResultNoSuchBlock;
using varnapi::kResultNotSupported;
using varnapi::kResultOk;
using varnapi::kResultUnknownSelector;
using varnapi::kResultUnsupportedFormat;

}  // namespace varn
