// Files beyond 4 GiB through `varnhost convert`: a legacy file of several "data" chunks stays in that layout
// unless told otherwise, and becomes RF64 with a consistent "ds64" when asked. The source is sparse and mostly
// silence, and silence reaches the new file as holes, so each case costs seconds and almost no disk.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ExportFiles.h"
#include "TestFiles.h"
#include "WavBuilder.h"

namespace varntest {

namespace {

constexpr std::uint64_t kGiB = std::uint64_t{1} << 30;
constexpr std::uint64_t kFirstChunk = 3 * kGiB;
constexpr std::uint64_t kSecondChunk = 2 * kGiB;
constexpr std::uint64_t kSampleBytes = kFirstChunk + kSecondChunk;
constexpr std::uint64_t kFrames = kSampleBytes / 2;  // mono 16-bit
constexpr std::size_t kMarkerBytes = 2000;
// Far below the 5 GiB the files span: the silence must not have been written out.
constexpr std::uint64_t kMostAllocated = 64 << 20;

Bytes marker(unsigned seed) {
  Bytes bytes(kMarkerBytes);
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i * 7 + seed * 29 + 1);
  return bytes;
}

// Where in the sample data the markers lie: both ends of both chunks.
const std::uint64_t kMarkerOffsets[] = {0, kFirstChunk - kMarkerBytes, kFirstChunk, kSampleBytes - kMarkerBytes};

// A legacy RIFF file: a mono 16-bit format, then two "data" chunks of 3 and 2 GiB, silent but for the markers.
std::filesystem::path writeLegacySource(const ScratchDir& scratch) {
  const auto path = scratch.path("legacy.wav");
  WavBuilder header;
  header.riffSize(0xFFFFFFFF).chunk("fmt ", fmtPayload(1, 1, 48000, 2, 16));
  const std::uint64_t first = header.size();
  header.raw(concat({idBytes("data"), le32(static_cast<std::uint32_t>(kFirstChunk))}));
  header.write(path);
  const std::uint64_t second = first + 8 + kFirstChunk;
  writeAt(path, second, concat({idBytes("data"), le32(static_cast<std::uint32_t>(kSecondChunk))}));
  setFileLength(path, second + 8 + kSecondChunk);
  for (unsigned i = 0; i < 4; ++i) {
    const std::uint64_t at = kMarkerOffsets[i];
    writeAt(path, at < kFirstChunk ? first + 8 + at : second + 8 + (at - kFirstChunk), marker(i));
  }
  return path;
}

// count bytes of the sample data from offset, across the data chunks.
Bytes sampleBytes(const std::filesystem::path& path, const RiffLayout& layout, std::uint64_t offset,
                  std::size_t count) {
  for (const RiffChunk& chunk : layout.withId("data")) {
    if (offset < chunk.size) return readRange(path, chunk.headerOffset + 8 + offset, count);
    offset -= chunk.size;
  }
  throw std::runtime_error("offset beyond the sample data");
}

void expectMarkers(const std::filesystem::path& path, const RiffLayout& layout) {
  for (unsigned i = 0; i < 4; ++i) {
    EXPECT_TRUE(sampleBytes(path, layout, kMarkerOffsets[i], kMarkerBytes) == marker(i)) << "marker " << i;
  }
}

TEST(ExportLargeFileCli, LegacySourceStaysInSeveralDataChunks) {
  ScratchDir scratch;
  const auto source = writeLegacySource(scratch);
  ASSERT_EQ(fileInfo(source)["frames"], kFrames);
  const auto out = scratch.path("chunks.wav");
  const CommandResult run = varnhost("convert " + q(source) + " " + q(out));
  ASSERT_EQ(run.status, 0) << run.err;

  const RiffLayout layout = readRiffLayout(out);
  EXPECT_EQ(layout.riffId, "RIFF");
  EXPECT_EQ(layout.riffSizeField, 0xFFFFFFFFu);
  const std::vector<RiffChunk> data = layout.withId("data");
  ASSERT_GE(data.size(), 2u);
  std::uint64_t total = 0;
  for (const RiffChunk& chunk : data) {
    EXPECT_LT(chunk.size, std::uint64_t{1} << 32);
    total += chunk.size;
  }
  EXPECT_EQ(total, kSampleBytes);
  EXPECT_TRUE(layout.withId("JUNK").empty());
  expectMarkers(out, layout);
  EXPECT_LT(allocatedBytes(out), kMostAllocated);

  const nlohmann::json info = fileInfo(out);
  EXPECT_EQ(info["frames"], kFrames);
  EXPECT_EQ(info["settings"], "Compression:0:0;LargeFileSupport:0:1;SampleType:0:40;");
}

TEST(ExportLargeFileCli, RF64WhenAsked) {
  ScratchDir scratch;
  const auto source = writeLegacySource(scratch);
  const auto out = scratch.path("rf64.wav");
  const CommandResult run = varnhost("convert " + q(source) + " " + q(out) + " --large-file rf64");
  ASSERT_EQ(run.status, 0) << run.err;

  const RiffLayout layout = readRiffLayout(out);
  EXPECT_EQ(layout.riffId, "RF64");
  EXPECT_EQ(layout.riffSizeField, 0xFFFFFFFFu);
  ASSERT_EQ(layout.ids(), (std::vector<std::string>{"ds64", "fmt ", "data"}));
  const std::vector<std::uint8_t> ds64 = chunkPayload(out, layout.chunks[0]);
  EXPECT_EQ(littleEndianAt(ds64, 0, 8), std::filesystem::file_size(out) - 8);
  EXPECT_EQ(littleEndianAt(ds64, 8, 8), kSampleBytes);
  EXPECT_EQ(littleEndianAt(ds64, 16, 8), kFrames);
  EXPECT_EQ(littleEndianAt(ds64, 24, 4), 0u);
  EXPECT_EQ(layout.chunks[2].sizeField, 0xFFFFFFFFu);
  expectMarkers(out, layout);
  EXPECT_LT(allocatedBytes(out), kMostAllocated);

  const nlohmann::json info = fileInfo(out);
  EXPECT_EQ(info["frames"], kFrames);
  EXPECT_EQ(info["settings"], "Compression:0:0;LargeFileSupport:0:0;SampleType:0:40;");
}

}  // namespace
}  // namespace varntest
