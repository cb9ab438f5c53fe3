#include <cstring>

#include "tovcore/ByteStreams.h"

namespace tovcore {

OBufferedByteStream::OBufferedByteStream(OByteStream& out, std::uint32_t bufferSize, std::uint32_t alignment)
    : out_(out) {
  std::size_t size = bufferSize == 0 ? 1 : bufferSize;
  if (alignment > 1) size = (size + alignment - 1) / alignment * alignment;
  buffer_.resize(size);
}

OBufferedByteStream::~OBufferedByteStream() {
  try {
    Flush();
  } catch (...) {
    // A destructor cannot report; an owner that must know flushes first, and hears of the failure there.
  }
}

void OBufferedByteStream::Flush() {
  if (pending_ == 0) return;
  // The bytes stay pending until the stream below has taken them all: a failure is thrown to the caller, and
  // the next flush hands the same bytes on again, at the same place.
  out_.WriteBlock(buffer_.data(), static_cast<std::uint32_t>(pending_));
  pending_ = 0;
}

void OBufferedByteStream::WriteBlock(const void* bytes, std::uint32_t length) {
  if (length >= buffer_.size()) {
    Flush();
    out_.WriteBlock(bytes, length);
    return;
  }
  if (pending_ + length > buffer_.size()) Flush();
  std::memcpy(buffer_.data() + pending_, bytes, length);
  pending_ += length;
}

void OBufferedByteStream::SetPos(std::uint64_t position) {
  if (pending_ != 0 && position == out_.GetPos() + pending_) return;
  Flush();
  out_.SetPos(position);
}

std::uint64_t OBufferedByteStream::GetPos() { return out_.GetPos() + pending_; }

}  // namespace tovcore
