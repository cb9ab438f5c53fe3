#include "ContainerProbe.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cstddef>
#include <span>

#include "wave/ChunkLayouts.h"
#include "wave/LittleEndian.h"

namespace varnhost {

namespace {

using varn::readLE;

constexpr std::uint32_t kIdData = varn::fourCC("data");
constexpr std::uint32_t kIdDs64 = varn::fourCC("ds64");

bool readAt(int fd, std::uint64_t offset, std::span<std::byte> into) {
  std::size_t done = 0;
  while (done < into.size()) {
    const ssize_t n = ::pread(fd, into.data() + done, into.size() - done, static_cast<off_t>(offset + done));
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

// Every top-level "data" chunk, walking header to header; an RF64 data chunk whose size field is unknown
// takes its size from "ds64". The walk ends at the end of the file or at a header that does not fit in it.
std::uint64_t countDataChunks(int fd, std::uint64_t length, bool rf64) {
  std::uint64_t count = 0;
  std::uint64_t ds64DataSize = varn::kSizeUnknown;
  std::array<std::byte, varn::kChunkHeaderSize> header{};
  for (std::uint64_t at = varn::riff_header::kLength; at + header.size() <= length;) {
    if (!readAt(fd, at, header)) break;
    const auto id = readLE<std::uint32_t>(header, varn::chunk_header::kId);
    std::uint64_t size = readLE<std::uint32_t>(header, varn::chunk_header::kSize);
    // Only a first "ds64" of a size the reader honours gives the data size.
    const bool firstDs64 =
        at == varn::riff_header::kLength && size >= varn::ds64_chunk::kPayloadWithoutTable && size <= 65536;
    if (rf64 && id == kIdDs64 && firstDs64) {
      std::array<std::byte, 8> dataSize{};
      if (readAt(fd, at + header.size() + varn::ds64_chunk::kDataSize, dataSize)) {
        ds64DataSize = readLE<std::uint64_t>(dataSize, 0);
      }
    }
    if (id == kIdData) {
      ++count;
      if (rf64 && size == varn::kSizeUnknown) size = ds64DataSize;
    }
    // A size beyond the end of the file ends the walk there, and no sum of a size from the file can wrap.
    if (size >= length - at - header.size()) break;
    at += header.size() + size + (size % 2);
  }
  return count;
}

}  // namespace

ContainerFacts probeContainer(const std::string& path, bool severalDataChunks) {
  ContainerFacts facts;
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return facts;
  std::array<std::byte, varn::riff_header::kLength> header{};
  struct stat st {};
  if (::fstat(fd, &st) == 0 && readAt(fd, 0, header)) {
    const auto id = readLE<std::uint32_t>(header, varn::riff_header::kId);
    const bool rf64 = id == varn::kIdRF64;
    facts.container = rf64 ? "rf64" : id == varn::kIdRIFF ? "riff" : "";
    facts.dataChunks = severalDataChunks ? countDataChunks(fd, static_cast<std::uint64_t>(st.st_size), rf64) : 1;
  }
  ::close(fd);
  return facts;
}

}  // namespace varnhost
