#include "plugin/VarnWavInterface.h"

namespace varn {

// Not offered yet.
std::int32_t VarnWavInterface::openForReading(varnapi::OpenFileRequest*) { return kResultNotSupported; }

std::int32_t VarnWavInterface::getFileInfo(WaveFileWrapper*, varnapi::HostAudioFormat*) { return kResultNotSupported; }

}  // namespace varn
