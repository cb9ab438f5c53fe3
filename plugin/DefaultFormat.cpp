#include "plugin/VarnWavInterface.h"
#include "wave/SampleTypes.h"

namespace varn {

namespace {

constexpr std::int64_t kDefaultChannelCount = 2;
constexpr std::uint32_t kDefaultSampleRate = 44100;

}  // namespace

// Stereo, 44.1 kHz, 16-bit. The private settings are left alone: a new export's text is empty, which reads as
// the record defaults, and the host's 16-bit code then turns Float32 into SInt16.
std::int32_t VarnWavInterface::getDefaultFormat(varnapi::HostAudioFormat* format) {
  format->setChannelCount(kDefaultChannelCount);
  format->setSampleRate(kDefaultSampleRate);
  format->setSampleFormatCode(kHostFormat16Bit);
  return kResultOk;
}

}  // namespace varn
