#pragma once
// What the export tests look at in the files varnhost writes: the top-level chunk layout (read header by
// header, so that files of many GiB cost nothing), byte ranges, and varnhost itself.
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <vector>

#include "TestFiles.h"

namespace varntest {

struct RiffChunk {
  std::string id;
  std::uint64_t headerOffset = 0;
  std::uint64_t size = 0;  // from "ds64" for an RF64 "data" chunk
  std::uint32_t sizeField = 0;
};

struct RiffLayout {
  std::string riffId;  // "RIFF" or "RF64"
  std::uint32_t riffSizeField = 0;
  std::vector<RiffChunk> chunks;

  std::vector<std::string> ids() const {
    std::vector<std::string> out;
    for (const RiffChunk& chunk : chunks) out.push_back(chunk.id);
    return out;
  }
  std::vector<RiffChunk> withId(const std::string& id) const {
    std::vector<RiffChunk> out;
    for (const RiffChunk& chunk : chunks) {
      if (chunk.id == id) out.push_back(chunk);
    }
    return out;
  }
};

inline std::vector<std::uint8_t> readRange(const std::filesystem::path& path, std::uint64_t offset,
                                           std::uint64_t size) {
  std::ifstream in(path, std::ios::binary);
  in.seekg(static_cast<std::streamoff>(offset));
  std::vector<std::uint8_t> bytes(size);
  in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(size));
  if (!in) throw std::runtime_error("cannot read " + std::to_string(size) + " bytes at " + std::to_string(offset));
  return bytes;
}

inline std::uint64_t littleEndianAt(const std::vector<std::uint8_t>& bytes, std::size_t offset, int count) {
  std::uint64_t value = 0;
  for (int i = count - 1; i >= 0; --i) value = value << 8 | bytes.at(offset + static_cast<std::size_t>(i));
  return value;
}

// The chunks as a careful writer's reader sees them: every chunk in turn, a pad byte after each odd size.
inline RiffLayout readRiffLayout(const std::filesystem::path& path) {
  const std::uint64_t length = std::filesystem::file_size(path);
  const std::vector<std::uint8_t> header = readRange(path, 0, 12);
  RiffLayout layout;
  layout.riffId.assign(header.begin(), header.begin() + 4);
  layout.riffSizeField = static_cast<std::uint32_t>(littleEndianAt(header, 4, 4));
  std::uint64_t dataSizeOverride = 0;
  for (std::uint64_t at = 12; at + 8 <= length;) {
    const std::vector<std::uint8_t> h = readRange(path, at, 8);
    RiffChunk chunk{std::string(h.begin(), h.begin() + 4), at, littleEndianAt(h, 4, 4),
                    static_cast<std::uint32_t>(littleEndianAt(h, 4, 4))};
    if (chunk.id == "ds64" && at == 12) dataSizeOverride = littleEndianAt(readRange(path, at + 8, 28), 8, 8);
    if (chunk.id == "data" && layout.riffId == "RF64" && chunk.sizeField == 0xFFFFFFFF) chunk.size = dataSizeOverride;
    layout.chunks.push_back(chunk);
    at += 8 + chunk.size + (chunk.size % 2);
  }
  return layout;
}

inline std::vector<std::uint8_t> chunkPayload(const std::filesystem::path& path, const RiffChunk& chunk) {
  return readRange(path, chunk.headerOffset + 8, chunk.size);
}

// varnhost with the arguments (already quoted where needed).
inline CommandResult varnhost(const std::string& arguments) { return runCommand(varnhostCommand() + " " + arguments); }

inline std::string q(const std::filesystem::path& path) { return shellQuote(path.string()); }

// `varnhost info --json` of one file.
inline nlohmann::json fileInfo(const std::filesystem::path& path) {
  const CommandResult run = varnhost("info --json " + q(path));
  if (run.status != 0) throw std::runtime_error("varnhost info failed: " + run.err);
  return nlohmann::json::parse(run.out);
}

inline void writeFloats(const std::filesystem::path& path, const std::vector<float>& samples) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(samples.data()), static_cast<std::streamsize>(samples.size() * 4));
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

}  // namespace varntest
