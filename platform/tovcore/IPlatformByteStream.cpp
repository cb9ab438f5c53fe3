/*
 * Reads a file through NativeFile at explicit offsets, with the current position kept in this
 * object. Failures of opening, reading, seeking and sizing are thrown as stream errors that name
 * the file.
 */
#include "tovcore/ByteStreams.h"

#include "NativeFile.h"
#include "StreamErrors.h"

namespace tovcore {

IPlatformByteStream::IPlatformByteStream(const File& file, int /*flags*/)
    : native_(std::make_unique<detail::NativeFile>()), file_(file) {
  if (const detail::SystemError err = native_->open(file, detail::NativeFile::Mode::kRead)) {
    detail::throwStreamError("$$$/tovcore/file/Error/OpenRead=Cannot open @0 for reading: @1", 60, file_, err);
  }
}

IPlatformByteStream::~IPlatformByteStream() = default;

void IPlatformByteStream::ReadBlock(void* destination, std::uint32_t count) {
  auto* out = static_cast<std::uint8_t*>(destination);
  std::uint64_t done = 0;
  // One transfer may bring fewer bytes than asked, so the loop goes on until count is reached.
  while (done < count) {
    const detail::Transfer read = native_->readAt(out + done, count - done, position_ + done);
    // No bytes means a failure, or the end of the file when the error is 0. The position still
    // moves past what did arrive.
    if (read.done == 0) {
      position_ += done;
      detail::throwStreamError("$$$/tovcore/file/Error/Read=Cannot read from @0: @1", 61, file_, read.error);
    }
    done += read.done;
  }
  position_ += done;
}

std::uint64_t IPlatformByteStream::CurPos() const { return position_; }

void IPlatformByteStream::CurPos(std::uint64_t position) {
  // A refused position leaves the old one in place; the file's length is not checked here.
  if (position > static_cast<std::uint64_t>(INT64_MAX)) {
    detail::throwStreamError("$$$/tovcore/file/Error/Seek=Cannot seek in @0: @1", 62, file_,
                             detail::invalidArgumentError());
  }
  position_ = position;
}

std::uint64_t IPlatformByteStream::Length() const {
  std::uint64_t length = 0;
  if (const detail::SystemError err = native_->size(length)) {
    detail::throwStreamError("$$$/tovcore/file/Error/Size=Cannot read the size of @0: @1", 65, file_, err);
  }
  return length;
}

}  // namespace tovcore
