#pragma once
#include <cstdint>
#include <memory>
#include <variant>
#include <vector>

#include "wave/WaveFileReader.h"
#include "wave/WaveFileWriter.h"

namespace varn::handles {

// What the host holds, as an opaque 64-bit value, for one open file: a file being read or one being written,
// never both.
struct WaveFileWrapper {
  std::variant<std::unique_ptr<WaveFileReader>, std::unique_ptr<WaveFileWriter>> file;
  // The file being read, or nullptr for a file being written; likewise the other way round.
  WaveFileReader* reader() const { return held<WaveFileReader>(); }
  WaveFileWriter* writer() const { return held<WaveFileWriter>(); }
  // Reading: the sample access flags of the file (bit 0 allows stored-byte reads). Writing: 0.
  std::uint32_t flags = 0;
  std::int32_t sampleType = 0;
  // Writing: for each channel position in the file, the host channel that supplies it; empty when in order.
  std::vector<std::uint64_t> channelMap;

  std::uint64_t toHandle() { return reinterpret_cast<std::uint64_t>(this); }
  static WaveFileWrapper* fromHandle(std::uint64_t handle) { return reinterpret_cast<WaveFileWrapper*>(handle); }

 private:
  template <typename File>
  File* held() const {
    const auto* owned = std::get_if<std::unique_ptr<File>>(&file);
    return owned != nullptr ? owned->get() : nullptr;
  }
};

}  // namespace varn::handles
