#include "plugin/VarnWavInterface.h"

namespace varn {

// Not offered yet.
std::int32_t VarnWavInterface::describeExport(varnapi::ExportDescriptionRequest*) { return kResultNotSupported; }

}  // namespace varn
