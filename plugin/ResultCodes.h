#pragma once
// The plug-in answers with the host interface's result codes.
#include "VarnValues.h"
#include "wave/WaveResult.h"

namespace varn {

using varnapi::kResultBadArgument;
using varnapi::kResultBadSampleType;
using varnapi::kResultFailed;
using varnapi::kResultNoSuchBlock;
using varnapi::kResultNotSupported;
using varnapi::kResultOk;
using varnapi::kResultUnknownSelector;
using varnapi::kResultUnsupportedFormat;

// The result of a container failure: a block index or range the host got wrong has a result of its own, every
// other failure is kResultFailed.
constexpr std::int32_t resultCodeOf(const WaveError& error) {
  switch (error.code) {
    case kWaveNoSuchBlock: return kResultNoSuchBlock;
    case kWaveRangeOutsideBlock: return kResultBadArgument;
    default: return kResultFailed;
  }
}

template <typename T>
std::int32_t resultCodeOf(const WaveResult<T>& result) {
  return result ? kResultOk : resultCodeOf(result.error());
}

}  // namespace varn
