/*
 * Drives one export through the plug-in's selectors: start() obtains a handle and learns which
 * sample form the plug-in wants, the prepare functions split interleaved frames into one buffer
 * per channel, write() sends a prepared block, and finish() or abandon() gives the handle up. A
 * nonzero handle marks the export as open, and the steps in between throw without one. Preparing
 * changes only the block, while the write position and the clip count move in write(). Results
 * from the plug-in are returned to the caller; misuse of the order throws.
 */
#include "ExportSession.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <stdexcept>

#include "HostSampleCodec.h"
#include "Selectors.h"
#include "SystemCalls.h"

namespace varnhost {

namespace {

// Bytes of the widest item (8) times frames times channels stay within this per call.
constexpr std::uint64_t kMaxBlockBytes = std::uint64_t{4} << 20;
constexpr std::uint64_t kWidestItem = 8;
constexpr std::int64_t kMaxChannels = 65535;

// Channel c of interleaved frames of ItemBytes-byte items into its own contiguous buffer.
template <std::size_t ItemBytes>
void deinterleave(const std::byte* interleaved, std::uint64_t frames, std::uint32_t channels, std::uint32_t channel,
                  std::byte* out) {
  // Starts at the channel's first item and steps a whole frame at a time: for channel 1 of 2 with
  // 3-byte items, the offsets are 3, 9, 15.
  const std::byte* in = interleaved + static_cast<std::size_t>(channel) * ItemBytes;
  const std::size_t step = static_cast<std::size_t>(channels) * ItemBytes;
  for (std::uint64_t f = 0; f < frames; ++f, in += step, out += ItemBytes) std::memcpy(out, in, ItemBytes);
}

// Written so that the compiler vectorises it: one compare and add per sample, no branch, counted in runs of a
// fixed length (a loop of unknown length with a 64-bit sum is left scalar at -O2).
std::uint64_t countBeyondFullScale(const float* samples, std::uint64_t count) {
  constexpr std::uint64_t kRun = 64;
  std::uint64_t beyond = 0;
  std::uint64_t i = 0;
  for (; i + kRun <= count; i += kRun) {
    std::uint32_t run = 0;
    // Exactly 1.0 is not counted, nor is NaN, which compares false.
    for (std::uint64_t k = 0; k < kRun; ++k) run += std::fabs(samples[i + k]) > 1.0f ? 1u : 0u;
    beyond += run;
  }
  // The samples left over after the full runs: of 130, the last 2.
  for (; i < count; ++i) beyond += std::fabs(samples[i]) > 1.0f ? 1u : 0u;
  return beyond;
}

using Deinterleaver = void (*)(const std::byte*, std::uint64_t, std::uint32_t, std::uint32_t, std::byte*);

// Fixes the item size once per block, so that each copy in the loop has a length known at compile
// time.
Deinterleaver deinterleaverFor(std::uint32_t itemBytes) {
  switch (itemBytes) {
    case 1: return deinterleave<1>;
    case 2: return deinterleave<2>;
    case 3: return deinterleave<3>;
    case 4: return deinterleave<4>;
    case 8: return deinterleave<8>;
    default: throw std::logic_error("no stored encoding of " + std::to_string(itemBytes) + " bytes");
  }
}

}  // namespace

// Keeps references to the session and the format, which must both outlive this object: the format
// is read again when estimating the size and when finishing.
ExportSession::ExportSession(HostSession& session, std::string path, HostFormat& format,
                             std::int32_t expectedSampleType)
    : session_(session), path_(std::move(path)), format_(format), sampleType_(expectedSampleType) {}

ExportSession::~ExportSession() { abandon(); }

void ExportSession::abandon() {
  // Does nothing without an open handle, so it can be called twice, and the destructor is harmless
  // after finish().
  if (handle_ != 0) session_.call(kSelectorCloseHandle, handle_, nullptr);
  handle_ = 0;
}

std::uint64_t ExportSession::framesPerBlock(std::uint32_t channels) {
  const std::uint64_t perFrame = std::max<std::uint64_t>(channels, 1) * kWidestItem;
  // Stereo takes 16 bytes a frame, giving 262144 frames. Six channels take 48, giving 87381,
  // rounded down to 65536. The inner max guards bit_floor's result from becoming 0, and the one
  // above keeps 0 channels from dividing by zero.
  return std::bit_floor(std::max<std::uint64_t>(kMaxBlockBytes / perFrame, 1));
}

std::int32_t ExportSession::start() {
  // A format chunk counts channels in 16 bits; the buffers below are sized by the count.
  if (format_.channelCount < 1 || format_.channelCount > kMaxChannels) {
    throw std::invalid_argument("an export of " + std::to_string(format_.channelCount) + " channels");
  }
  channels_ = static_cast<std::uint32_t>(format_.channelCount);
  HostWriteStart request(sys::pathForPlugIn(path_), &format_, nullptr, &session_.sink());
  const std::int32_t result = session_.call(kSelectorStartWriting, 0, &request);
  if (result != 0) return result;
  // Stored before the check below can throw, so that the destructor still closes the file.
  handle_ = request.handle;
  // Read after the call, since the plug-in's answer comes back in the request.
  hostEncodes_ = exchangesStoredBytes(request.sampleAccessFlags);
  storedBytes_ = hostEncodes_ ? hostCodedBytesPerSample(sampleType_) : 0;
  if (hostEncodes_ && storedBytes_ == 0) {
    throw std::runtime_error("the plug-in asks for the stored bytes of sample type " + std::to_string(sampleType_) +
                             ", which this host does not encode");
  }
  description_ = request.formatDescription;
  return 0;
}

void ExportSession::checkStarted() const {
  if (handle_ == 0 || channels_ == 0) throw std::logic_error("writing to an export that has not started");
}

std::int32_t ExportSession::write(const Block& block) {
  checkStarted();
  HostWriteSamples request(nullptr, &session_.sink());
  // Blocks must be written in file order, as each takes its position from the frames written
  // before it.
  request.firstFrame = static_cast<std::int64_t>(nextFrame_);
  request.frameCount = static_cast<std::int64_t>(block.frames_);
  request.buffers = block.buffers_;
  const std::int32_t result = session_.call(kSelectorWriteSamples, handle_, &request);
  // A failed write moves neither the position nor the clip count.
  if (result == 0) {
    nextFrame_ += block.frames_;
    clipped_ += block.clipped_;
  }
  return result;
}

void ExportSession::prepareFloat(Block& block, const float* interleaved, std::uint64_t frames) const {
  checkStarted();
  block.frames_ = frames;
  // Kept in the block until it is written, because this function may run on another thread and
  // must not touch the session's total.
  block.clipped_ = clipsAtFullScale(sampleType_) ? countBeyondFullScale(interleaved, frames * channels_) : 0;
  block.buffers_.resize(channels_);
  // 32-bit float is its own stored encoding, and the float the plug-in converts from: mono needs no copy.
  const bool plainFloat = !hostEncodes_ || sampleType_ == kTypeFloat32;
  if (plainFloat && channels_ == 1) {
    block.buffers_[0] = interleaved;
    return;
  }
  if (plainFloat) {
    block.channelFloats_.resize(channels_);
  } else {
    block.channelBytes_.resize(channels_);
  }
  for (std::uint32_t c = 0; c < channels_; ++c) {
    if (plainFloat) {
      block.channelFloats_[c].resize(frames);
      deinterleave<sizeof(float)>(reinterpret_cast<const std::byte*>(interleaved), frames, channels_, c,
                                  reinterpret_cast<std::byte*>(block.channelFloats_[c].data()));
      // Taken after the resize, which may move the storage.
      block.buffers_[c] = block.channelFloats_[c].data();
    } else {
      block.channelBytes_[c].resize(frames * storedBytes_);
      // Encodes straight from the interleaved floats, picking out channel c, so no float copy is
      // made in between.
      encodeChannel(sampleType_, interleaved, frames, channels_, c, block.channelBytes_[c].data());
      block.buffers_[c] = block.channelBytes_[c].data();
    }
  }
}

void ExportSession::prepareStored(Block& block, const std::byte* interleaved, std::uint64_t frames) const {
  checkStarted();
  // Stored bytes are of use only if the plug-in asked for them at the start; otherwise it would
  // read them as floats.
  if (!hostEncodes_) throw std::logic_error("the plug-in encodes this sample type itself");
  block.frames_ = frames;
  // The samples are already encoded, so there is nothing left here to clip.
  block.clipped_ = 0;
  block.buffers_.resize(channels_);
  if (channels_ == 1) {
    block.buffers_[0] = interleaved;
    return;
  }
  const Deinterleaver split = deinterleaverFor(storedBytes_);
  block.channelBytes_.resize(channels_);
  for (std::uint32_t c = 0; c < channels_; ++c) {
    block.channelBytes_[c].resize(frames * storedBytes_);
    split(interleaved, frames, channels_, c, block.channelBytes_[c].data());
    block.buffers_[c] = block.channelBytes_[c].data();
  }
}

std::uint64_t ExportSession::expectedFileBytes() {
  const std::int64_t announced = format_.duration;
  // Raised for this one call: with 1000 frames announced and 1500 written, the plug-in is asked
  // about 1500. The announced value is put back whatever the result.
  format_.duration = std::max(announced, static_cast<std::int64_t>(nextFrame_));
  HostExportDescription request(&format_, nullptr, nullptr);
  const std::int32_t result = session_.call(kSelectorDescribeExport, 0, &request);
  format_.duration = announced;
  // 0 stands for no estimate.
  return result == 0 ? request.sizeEstimate : 0;
}

std::int32_t ExportSession::finish(bool skipTrailingMetadata) {
  if (handle_ == 0) throw std::logic_error("finishing an export that has not started");
  HostWriteFinish request(&format_, nullptr, &session_.sink());
  request.skipTrailingMetadata = skipTrailingMetadata ? 1 : 0;
  // The result is returned as it is; after a failure the export cannot be finished again, since
  // the handle is gone.
  const std::int32_t result = session_.call(kSelectorFinishWriting, handle_, &request);
  handle_ = 0;  // finishing destroys the handle whatever it returns
  return result;
}

}  // namespace varnhost
