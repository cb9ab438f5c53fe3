/*
 * Opens a file through the plug-in and turns its samples into interleaved floats. readFrames cuts
 * a range into pieces; fetchFrames checks each with acceptsRange and passes it to fetchStored or
 * fetchConverted, and toInterleaved finishes it. The channel count, access flags and format code
 * kept by open() steer this path. A nonzero handle_ marks the file as open, and reads are refused
 * without it.
 */
#include "OpenedFile.h"

#include <algorithm>
#include <iostream>
#include <limits>

#include "ExportTarget.h"
#include "HostSampleCodec.h"
#include "HostSession.h"
#include "Selectors.h"
#include "SystemCalls.h"

namespace varnhost {

namespace {

// A format chunk counts channels in 16 bits; a report beyond that is not a file any host could buffer.
constexpr std::int64_t kMaxChannels = 65535;
constexpr std::int64_t kWidestSampleBytes = 8;

// Holds the session by reference, so the session must outlive the OpenedFile. Going through
// session.call keeps its rule for showing messages.
PluginCall sessionCall(HostSession& session) {
  return [&session](std::uint32_t selector, std::uint64_t parameter, void* request) {
    return session.call(selector, parameter, request);
  };
}

// True when a * b fits in a signed 64-bit value (both not negative).
bool productFits(std::int64_t a, std::int64_t b) { return b == 0 || a <= std::numeric_limits<std::int64_t>::max() / b; }

}  // namespace

OpenedFile::OpenedFile(HostSession& session, const std::string& path)
    : OpenedFile(sessionCall(session), session.sink(), path) {}

OpenedFile::OpenedFile(PluginCall call, HostMessageSink& sink, const std::string& path)
    : call_(std::move(call)), sink_(sink) {
  // A count, since an iterator might not survive the messages added while opening.
  const std::size_t messagesBefore = sink_.messages.size();
  try {
    open(path);
  } catch (...) {
    // No destructor runs when this constructor throws, so an open handle has to be closed here.
    close();
    throw;
  }
  messages_.assign(sink_.messages.begin() + static_cast<std::ptrdiff_t>(messagesBefore), sink_.messages.end());
}

OpenedFile::~OpenedFile() {
  try {
    close();
  } catch (const std::exception& e) {
    // A destructor cannot pass the failure on; the host says what happened and goes on.
    std::cerr << "closing the file failed: " << e.what() << '\n';
  }
}

void OpenedFile::open(const std::string& path) {
  HostOpenFile request(sys::pathForPlugIn(path), nullptr, &sink_);
  result_ = call_(kSelectorOpenForReading, 0, &request);
  if (result_ != 0) return;
  handle_ = request.handle;
  accessFlags_ = request.sampleAccessFlags;
  bitRate_ = request.bitRate;
  description_ = request.formatDescription;
  if (handle_ == 0) {
    // An accepted open without a handle gives the host nothing to read or close.
    result_ = kRangeRefused;
    return;
  }

  HostFormat format(nullptr, &sink_);
  result_ = call_(kSelectorGetFileInfo, handle_, &format);
  // Copied before result_ is tested, so info() shows what was reported even when selector 6 fails.
  info_.channels = format.channelCount;
  info_.sampleRate = format.sampleRate;
  info_.sampleFormatCode = format.sampleFormatCode;
  info_.labelCalls = format.labelCalls;
  info_.settingsText = format.settingsText;
  info_.blocks = std::move(format.addedBlocks);
  info_.frames = format.duration;
  if (result_ != 0) close();
}

void OpenedFile::close() {
  if (handle_ == 0) return;
  const std::uint64_t handle = handle_;
  // Cleared before the call, so that a throwing call is not repeated by the destructor.
  handle_ = 0;
  call_(kSelectorCloseHandle, handle, nullptr);
}

std::int32_t OpenedFile::sampleType() const {
  return settingsInteger(info_.settingsText, kSettingsKeySampleType).value_or(0);
}

std::int32_t OpenedFile::storedSampleType() const {
  // Under each of its codes the host keeps one stored type, the one the code means.
  return sampleTypeOfHostCode(info_.sampleFormatCode);
}

std::uint32_t OpenedFile::storedBytesPerSample() const { return hostCodedBytesPerSample(storedSampleType()); }

// Rounds down: stereo gets 16384 frames, 3 channels get 10922. Above 32768 channels the quotient
// is 0, and without the lower bound of 1 the read loops would never advance. Callers run
// acceptsRange first, which rules out a division by zero.
std::int64_t OpenedFile::framesPerCall() const { return std::max<std::int64_t>(1, kSamplesPerCall / channels()); }

// Checks only what the host can address, not the file's length: a range past info_.frames is left
// to the plug-in.
bool OpenedFile::acceptsRange(std::int64_t firstFrame, std::int64_t frameCount) const {
  const std::int64_t ch = channels();
  if (!isOpen() || ch < 1 || ch > kMaxChannels || firstFrame < 0 || frameCount < 0) return false;
  if (readsStoredBytes() && storedBytesPerSample() == 0) return false;
  // Every byte offset the pieces reach must be representable, with the widest stored sample (8 bytes) where the
  // plug-in converts; so must the caller's output index.
  const std::int64_t bytesPerFrame = ch * (readsStoredBytes() ? storedBytesPerSample() : kWidestSampleBytes);
  // The first test keeps firstFrame + frameCount from overflowing in the second, so the order
  // matters.
  return frameCount <= std::numeric_limits<std::int64_t>::max() - firstFrame &&
         productFits(firstFrame + frameCount, bytesPerFrame) && productFits(frameCount, ch);
}

std::int32_t OpenedFile::readFrames(std::int64_t firstFrame, std::int64_t frameCount, float* out) {
  if (out == nullptr || !acceptsRange(firstFrame, frameCount)) return kRangeRefused;
  // Piece by piece, so that each piece is interleaved while it is still in the cache.
  const std::int64_t step = framesPerCall();
  // 40000 stereo frames go as 16384, 16384 and 7232, the second piece landing at out + 32768. A
  // count of 0 makes no plug-in call and returns 0.
  for (std::int64_t done = 0; done < frameCount;) {
    const std::int64_t n = std::min(step, frameCount - done);
    if (const std::int32_t r = fetchFrames(firstFrame + done, n, piece_); r != 0) return r;
    piece_.toInterleaved(out + done * channels());
    done += n;
  }
  return 0;
}

std::int32_t OpenedFile::fetchFrames(std::int64_t firstFrame, std::int64_t frameCount, FetchedFrames& into) {
  // Zeroed first and set only on success, so a reused block never shows frames of an earlier or
  // failed fetch.
  into.frames_ = 0;
  if (!acceptsRange(firstFrame, frameCount)) return kRangeRefused;
  into.channels_ = channels();
  const std::int32_t r =
      readsStoredBytes() ? fetchStored(firstFrame, frameCount, into) : fetchConverted(firstFrame, frameCount, into);
  if (r == 0) into.frames_ = frameCount;
  return r;
}

std::int32_t OpenedFile::fetchStored(std::int64_t firstFrame, std::int64_t frameCount, FetchedFrames& into) {
  // For stereo s24 this is 2 * 3 = 6 bytes, so frame 1000 starts at byte 6000.
  const std::int64_t frameBytes = channels() * storedBytesPerSample();
  into.storedType_ = storedSampleType();
  into.stored_.resize(static_cast<std::size_t>(frameCount * frameBytes));
  const std::int64_t step = framesPerCall();
  for (std::int64_t done = 0; done < frameCount;) {
    const std::int64_t n = std::min(step, frameCount - done);
    const std::int32_t r = readStoredSamples(static_cast<std::uint64_t>((firstFrame + done) * frameBytes),
                                             n * frameBytes, into.stored_.data() + done * frameBytes);
    if (r != 0) return r;
    done += n;
  }
  return 0;
}

std::int32_t OpenedFile::fetchConverted(std::int64_t firstFrame, std::int64_t frameCount, FetchedFrames& into) {
  const auto ch = static_cast<std::size_t>(channels());
  const auto frames = static_cast<std::size_t>(frameCount);
  // Marks the block as planar; a reused one may still hold a stored type.
  into.storedType_ = 0;
  into.planar_.resize(ch * frames);
  const std::int64_t step = framesPerCall();
  for (std::int64_t done = 0; done < frameCount;) {
    const std::int64_t n = std::min(step, frameCount - done);
    HostReadSamples request;
    request.firstFrame = firstFrame + done;
    request.frameCount = n;
    // Channels lie end to end, each `frames` long: for 40000 stereo frames, channel 1 starts at
    // 40000 and its second piece at 56384.
    for (std::size_t c = 0; c < ch; ++c) request.buffers.push_back(into.planar_.data() + c * frames + done);
    if (const std::int32_t r = call_(kSelectorReadSamples, handle_, &request); r != 0) return r;
    done += n;
  }
  return 0;
}

void FetchedFrames::toInterleaved(float* out) const {
  const auto ch = static_cast<std::size_t>(channels_);
  const auto frames = static_cast<std::size_t>(frames_);
  if (storedType_ != 0) {
    decodeStoredSamples(storedType_, stored_.data(), ch * frames, out);
    return;
  }
  if (ch == 2) {
    // Stereo, the common case, in one pass the compiler can vectorise.
    const float* left = planar_.data();
    // frames_ is also the distance between channels, as fetchConverted laid them out.
    const float* right = left + frames;
    for (std::size_t f = 0; f < frames; ++f) {
      out[2 * f] = left[f];
      out[2 * f + 1] = right[f];
    }
    return;
  }
  // Sample f of channel c lands at f * ch + c: with 6 channels, frame 3 of channel 2 goes to
  // out[20].
  for (std::size_t c = 0; c < ch; ++c) {
    const float* channel = planar_.data() + c * frames;
    float* target = out + c;
    for (std::size_t f = 0; f < frames; ++f) target[f * ch] = channel[f];
  }
}

// Tests only that the file is open; offset and count go to the plug-in as given, and `out` must
// hold byteCount bytes.
std::int32_t OpenedFile::readStoredSamples(std::uint64_t byteOffset, std::int64_t byteCount, void* out) {
  if (!isOpen()) return kRangeRefused;
  HostReadSampleBytes request;
  request.byteOffset = byteOffset;
  request.byteCount = byteCount;
  request.destination = out;
  return call_(kSelectorReadStoredSamples, handle_, &request);
}

// Judging index, offset and length is left to the plug-in; `out` must hold length bytes.
std::int32_t OpenedFile::readMetadataBlock(std::int32_t index, std::int64_t offset, std::int64_t length, void* out) {
  if (!isOpen()) return kRangeRefused;
  HostReadBlock request;
  request.blockIndex = index;
  request.offset = offset;
  request.length = length;
  request.destination = out;
  return call_(kSelectorReadMetadataBlock, handle_, &request);
}

}  // namespace varnhost
