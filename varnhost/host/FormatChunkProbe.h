#pragma once
// The format chunk's own fields, which the host API does not report (it gives the channels, the rate and a
// sample format code): the layout (plain or extensible), byte rate, block align, bits, and for the extensible
// layout the valid bits, channel mask and sub-format. Read from the file the way the container probe reads its
// header: the top-level chunk headers walked to the first "fmt ", one 8-byte read each, then its first 40
// bytes.
#include <cstdint>
#include <optional>
#include <string>

namespace varnhost {

struct ExtensibleFields {
  std::uint16_t validBits = 0;
  std::uint32_t channelMask = 0;
  std::string subFormat;  // the GUID as text
};

struct FormatChunkFields {
  std::uint32_t chunkSize = 0;
  std::uint16_t formatTag = 0;
  std::uint16_t channels = 0;
  std::uint32_t sampleRate = 0;
  std::uint32_t byteRate = 0;
  std::uint16_t blockAlign = 0;
  std::uint16_t bitsPerSample = 0;
  std::optional<ExtensibleFields> extensible;  // only for tag 0xFFFE with the 40 bytes of that layout
};

// Nothing when the file cannot be read or has no "fmt " chunk before its first "data" chunk.
std::optional<FormatChunkFields> probeFormatChunk(const std::string& path);

}  // namespace varnhost
