#pragma once
// Exports through the built module as a host makes them (selectors 17, 18, 19), with recording host objects,
// and a look at the files they leave: top-level chunks, and the frames the plug-in itself reads back.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "ModuleFixture.h"
#include "TestFiles.h"
#include "WavBuilder.h"
#include "host/HostSampleCodec.h"
#include "host/VarnValues.h"

namespace varntest {

inline Bytes textBytes(const std::string& text) { return Bytes(text.begin(), text.end()); }

inline std::uint32_t u32At(const Bytes& bytes, std::size_t offset) {
  std::uint32_t value = 0;
  for (std::size_t i = 0; i < 4; ++i) value |= static_cast<std::uint32_t>(bytes.at(offset + i)) << (8 * i);
  return value;
}

inline std::uint64_t u64At(const Bytes& bytes, std::size_t offset) {
  return u32At(bytes, offset) | static_cast<std::uint64_t>(u32At(bytes, offset + 4)) << 32;
}

inline std::string idAt(const Bytes& bytes, std::size_t offset) {
  return std::string(bytes.begin() + static_cast<std::ptrdiff_t>(offset),
                     bytes.begin() + static_cast<std::ptrdiff_t>(offset + 4));
}

// count bytes from offset of a file that may be far too large to read whole.
inline Bytes readBytesAt(const std::filesystem::path& path, std::uint64_t offset, std::size_t count) {
  std::ifstream in(path, std::ios::binary);
  in.seekg(static_cast<std::streamoff>(offset));
  Bytes bytes(count);
  in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(count));
  bytes.resize(static_cast<std::size_t>(in.gcount()));
  return bytes;
}

struct FileChunk {
  std::string id;
  std::uint32_t sizeField;
  std::uint64_t offset;  // of the chunk's header
  std::uint64_t size;    // the payload size, from "ds64" for an RF64 data chunk
};

// The top-level chunks of a RIFF or RF64 file, walked by their size fields and pad bytes.
inline std::vector<FileChunk> topLevelChunks(const std::filesystem::path& path) {
  const std::uint64_t length = std::filesystem::file_size(path);
  const Bytes header = readBytesAt(path, 0, 12);
  const bool rf64 = header.size() == 12 && idAt(header, 0) == "RF64";
  std::uint64_t ds64DataSize = 0;
  std::vector<FileChunk> chunks;
  for (std::uint64_t offset = 12; offset + 8 <= length;) {
    const Bytes head = readBytesAt(path, offset, 8);
    FileChunk chunk{idAt(head, 0), u32At(head, 4), offset, u32At(head, 4)};
    if (chunk.id == "ds64") ds64DataSize = u64At(readBytesAt(path, offset + 16, 8), 0);
    if (rf64 && chunk.id == "data" && chunk.sizeField == 0xFFFFFFFF) chunk.size = ds64DataSize;
    chunks.push_back(chunk);
    offset += 8 + chunk.size + chunk.size % 2;
  }
  return chunks;
}

inline std::vector<std::string> chunkIds(const std::filesystem::path& path) {
  std::vector<std::string> ids;
  for (const FileChunk& chunk : topLevelChunks(path)) ids.push_back(chunk.id);
  return ids;
}

// The payload of the first chunk with that id; empty when there is none.
inline Bytes chunkPayload(const std::filesystem::path& path, const std::string& id) {
  for (const FileChunk& chunk : topLevelChunks(path)) {
    if (chunk.id == id) return readBytesAt(path, chunk.offset + 8, static_cast<std::size_t>(chunk.size));
  }
  return {};
}

inline std::string utf8(const std::u16string& text) { return varnhost::utf8(text.c_str()); }

class ExportTest : public ModuleTest {
 protected:
  void SetUp() override {
    startModule();
    format.sampleRate = 44100;
    format.sampleFormatCode = 20;
    stereo();
    format.duration = 1000;
  }

  void stereo() { labels({100, 101}); }
  void labels(const std::vector<std::uint32_t>& list) {
    format.channelCount = static_cast<std::int64_t>(list.size());
    format.channelLabels.clear();
    for (std::size_t i = 0; i < list.size(); ++i) format.channelLabels[i] = list[i];
  }

  struct Started {
    std::int32_t result;
    std::uint64_t handle;
    std::uint32_t accessFlags;
    std::string description;
  };
  Started start(const std::filesystem::path& path) {
    varnhost::HostWriteStart request(path.u16string(), &format, &log, &sink);
    const std::int32_t result = call(varnapi::kSelectorStartWriting, 0, &request);
    return {result, request.handle, request.sampleAccessFlags, utf8(request.formatDescription)};
  }
  // Starts and expects success.
  std::uint64_t started(const std::filesystem::path& path) {
    const Started s = start(path);
    EXPECT_EQ(s.result, varnapi::kResultOk) << messages();
    return s.handle;
  }

  std::int32_t write(std::uint64_t handle, std::int64_t firstFrame, std::int64_t frameCount,
                     const std::vector<const void*>& buffers) {
    varnhost::HostWriteSamples request(&log, &sink);
    request.firstFrame = firstFrame;
    request.frameCount = frameCount;
    request.buffers = buffers;
    return call(varnapi::kSelectorWriteSamples, handle, &request);
  }
  template <typename T>
  std::int32_t write(std::uint64_t handle, std::int64_t firstFrame, const std::vector<std::vector<T>>& channels) {
    std::vector<const void*> buffers;
    for (const auto& channel : channels) buffers.push_back(channel.data());
    return write(handle, firstFrame, static_cast<std::int64_t>(channels.at(0).size()), buffers);
  }

  // A block of float samples (one vector per host channel) handed over as a host hands it: in the stored
  // encoding of sampleType, which the host encodes itself, when the start's access flags ask for it, else as
  // 32-bit float for the plug-in to convert.
  std::int32_t writeAsHost(const Started& s, std::int32_t sampleType, std::int64_t firstFrame,
                           const std::vector<std::vector<float>>& channels) {
    if (!varnhost::exchangesStoredBytes(s.accessFlags)) return write(s.handle, firstFrame, channels);
    std::vector<std::vector<std::byte>> stored;
    stored.reserve(channels.size());
    std::vector<const void*> buffers;
    for (const std::vector<float>& channel : channels) {
      stored.emplace_back(channel.size() * varnhost::hostCodedBytesPerSample(sampleType));
      EXPECT_TRUE(varnhost::encodeChannel(sampleType, channel.data(), channel.size(), 1, 0, stored.back().data()))
          << "the host does not encode sample type " << sampleType;
      buffers.push_back(stored.back().data());
    }
    return write(s.handle, firstFrame, static_cast<std::int64_t>(channels.at(0).size()), buffers);
  }

  std::int32_t finish(std::uint64_t handle, std::int32_t skipTrailingMetadata = 0) {
    varnhost::HostWriteFinish request(&format, &log, &sink);
    request.skipTrailingMetadata = skipTrailingMetadata;
    return call(varnapi::kSelectorFinishWriting, handle, &request);
  }

  // The frame count the plug-in reports for a file it opens (selectors 5, 6, then 12); -1 when it refuses it.
  std::int64_t reopenedFrames(const std::filesystem::path& path) {
    varnhost::HostOpenFile open(path.u16string());
    if (call(varnapi::kSelectorOpenForReading, 0, &open) != varnapi::kResultOk) return -1;
    varnhost::HostFormat info;
    const std::int32_t result = call(varnapi::kSelectorGetFileInfo, open.handle, &info);
    call(varnapi::kSelectorCloseHandle, open.handle, nullptr);
    return result == varnapi::kResultOk ? info.duration : -1;
  }

  std::string messages() const {
    std::string all;
    for (const std::u16string& m : sink.messages) all += utf8(m) + "\n";
    return all;
  }

  ScratchDir scratch;
  varnhost::HostMessageSink sink{&log};
  varnhost::HostFormat format{&log};
};

}  // namespace varntest
