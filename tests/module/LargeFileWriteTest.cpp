// Exports beyond 4 GiB, end to end through the module: silence written in large blocks, which the platform's
// output stream leaves as holes, so that each file takes almost no disk.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "ExportFixture.h"
#include "host/VarnValues.h"

namespace varntest {
namespace {

constexpr std::uint64_t k4GiB = std::uint64_t{1} << 32;
constexpr std::int64_t kBlockFrames = std::int64_t{4} << 20;  // 8 MiB of mono 16-bit a block
constexpr std::uint64_t kBlockBytes = static_cast<std::uint64_t>(kBlockFrames) * 2;
// Far below the gigabytes the files stand for: only headers, chunk sizes and block edges reach the disk.
constexpr std::uint64_t kMostDiskUse = 16u << 20;

class LargeFileWrite : public ExportTest {
 protected:
  void SetUp() override {
    ExportTest::SetUp();
    labels({102});
    format.sampleFormatCode = 20;
    format.duration = 0;  // unknown: the export may grow as large as it likes
  }

  // Writes frames of silence from firstFrame on, in blocks of kBlockFrames (the last one shorter).
  void writeSilence(std::uint64_t handle, std::int64_t firstFrame, std::int64_t frames) {
    for (std::int64_t done = 0; done < frames;) {
      const std::int64_t count = std::min(kBlockFrames, frames - done);
      ASSERT_EQ(write(handle, firstFrame + done, count, {silence.data()}), varnapi::kResultOk) << messages();
      done += count;
    }
  }

  std::vector<std::int16_t> silence = std::vector<std::int16_t>(static_cast<std::size_t>(kBlockFrames), 0);
};

TEST_F(LargeFileWrite, WithTheReserveAFileBeyond4GiBBecomesRF64) {
  const auto path = scratch.path("rf64.wav");
  const std::uint64_t handle = started(path);
  const std::int64_t frames = static_cast<std::int64_t>((k4GiB + 64 * kBlockBytes) / 2) + 3;
  writeSilence(handle, 0, frames);
  ASSERT_EQ(finish(handle), varnapi::kResultOk);

  const std::uint64_t length = std::filesystem::file_size(path);
  const std::uint64_t dataSize = static_cast<std::uint64_t>(frames) * 2;
  const Bytes header = readBytesAt(path, 0, 48);
  EXPECT_EQ(idAt(header, 0), "RF64");
  EXPECT_EQ(u32At(header, 4), 0xFFFFFFFFu);
  EXPECT_EQ(idAt(header, 8), "WAVE");
  EXPECT_EQ(idAt(header, 12), "ds64");
  EXPECT_EQ(u32At(header, 16), 28u);
  EXPECT_EQ(u64At(header, 20), length - 8);
  EXPECT_EQ(u64At(header, 28), dataSize);
  EXPECT_EQ(u64At(header, 36), static_cast<std::uint64_t>(frames));
  EXPECT_EQ(u32At(header, 44), 0u);

  const std::vector<FileChunk> chunks = topLevelChunks(path);
  ASSERT_EQ(chunks.size(), 3u);
  EXPECT_EQ(chunks[1].id, "fmt ");
  EXPECT_EQ(chunks[2].id, "data");
  EXPECT_EQ(chunks[2].sizeField, 0xFFFFFFFFu);
  // The data runs to the end of the file.
  EXPECT_EQ(chunks[2].offset + 8 + dataSize, length);
  EXPECT_EQ(reopenedFrames(path), frames);
  EXPECT_LT(allocatedBytes(path), kMostDiskUse);
}

TEST_F(LargeFileWrite, WithoutTheReserveTheDataSplitsBefore4GiB) {
  format.settingsText = u"LargeFileSupport:0:1;";
  const auto path = scratch.path("chunks.wav");
  const std::uint64_t handle = started(path);
  // Blocks that end 2 bytes short of 4 GiB stay in the first chunk; one frame more would bring it to 4 GiB,
  // so that frame starts the second chunk.
  const std::int64_t firstChunkFrames = static_cast<std::int64_t>((k4GiB - 2) / 2);
  writeSilence(handle, 0, firstChunkFrames);
  writeSilence(handle, firstChunkFrames, 1);
  const std::int64_t moreFrames = 1 + static_cast<std::int64_t>(64 * kBlockBytes / 2) + 1;
  writeSilence(handle, firstChunkFrames + 1, moreFrames - 1);
  ASSERT_EQ(finish(handle), varnapi::kResultOk);

  const std::uint64_t length = std::filesystem::file_size(path);
  const Bytes header = readBytesAt(path, 0, 12);
  EXPECT_EQ(idAt(header, 0), "RIFF");
  EXPECT_EQ(u32At(header, 4), 0xFFFFFFFFu);
  const std::vector<FileChunk> chunks = topLevelChunks(path);
  ASSERT_EQ(chunks.size(), 3u);
  EXPECT_EQ(chunks[0].id, "fmt ");
  EXPECT_EQ(chunks[1].id, "data");
  EXPECT_EQ(chunks[1].sizeField, k4GiB - 2);
  EXPECT_EQ(chunks[2].id, "data");
  EXPECT_EQ(chunks[2].offset, chunks[1].offset + 8 + (k4GiB - 2));
  EXPECT_EQ(chunks[2].sizeField, static_cast<std::uint64_t>(moreFrames) * 2);
  EXPECT_EQ(chunks[2].offset + 8 + chunks[2].size, length);
  EXPECT_EQ(reopenedFrames(path), firstChunkFrames + moreFrames);
  EXPECT_LT(allocatedBytes(path), kMostDiskUse);
}

TEST_F(LargeFileWrite, AFileThatStaysBelow4GiBKeepsRIFFAndItsReserve) {
  const auto path = scratch.path("riff.wav");
  const std::uint64_t handle = started(path);
  const std::int64_t frames = 100 * kBlockFrames + 1;
  writeSilence(handle, 0, frames);
  ASSERT_EQ(finish(handle), varnapi::kResultOk);

  const std::uint64_t length = std::filesystem::file_size(path);
  const Bytes header = readBytesAt(path, 0, 48);
  EXPECT_EQ(idAt(header, 0), "RIFF");
  EXPECT_EQ(u32At(header, 4), length - 8);
  EXPECT_EQ(idAt(header, 12), "JUNK");
  EXPECT_EQ(idAt(header, 20), "rese");
  const std::vector<FileChunk> chunks = topLevelChunks(path);
  ASSERT_EQ(chunks.size(), 3u);
  EXPECT_EQ(chunks[2].id, "data");
  EXPECT_EQ(chunks[2].sizeField, static_cast<std::uint64_t>(frames) * 2);
  EXPECT_EQ(reopenedFrames(path), frames);
  EXPECT_LT(allocatedBytes(path), kMostDiskUse);
}

TEST_F(LargeFileWrite, AnAbandonedFileBeyond4GiBIsPromotedWithItsTrueSizes) {
  const auto path = scratch.path("abandoned.wav");
  const std::uint64_t handle = started(path);
  const std::int64_t frames = static_cast<std::int64_t>(k4GiB / 2) + kBlockFrames;
  writeSilence(handle, 0, frames);
  EXPECT_EQ(call(varnapi::kSelectorCloseHandle, handle, nullptr), varnapi::kResultOk);

  const std::uint64_t length = std::filesystem::file_size(path);
  const Bytes header = readBytesAt(path, 0, 48);
  EXPECT_EQ(idAt(header, 0), "RF64");
  EXPECT_EQ(idAt(header, 12), "ds64");
  EXPECT_EQ(u64At(header, 20), length - 8);
  EXPECT_EQ(u64At(header, 28), static_cast<std::uint64_t>(frames) * 2);
  EXPECT_EQ(u64At(header, 36), static_cast<std::uint64_t>(frames));
  EXPECT_EQ(u32At(readBytesAt(path, 48 + 26 + 4, 4), 0), 0xFFFFFFFFu);
  EXPECT_EQ(reopenedFrames(path), frames);
  EXPECT_LT(allocatedBytes(path), kMostDiskUse);
}

// Data below 4 GiB, metadata after it that takes the file past 4 GiB: the file becomes RF64, and then the
// data chunk's own size field defers to "ds64" like the RIFF size, as RF64 readers expect.
TEST_F(LargeFileWrite, AFilePushedPast4GiBByItsMetadataKeepsTheDataSizeInDs64) {
  constexpr std::size_t kPacket = 32u << 20;  // zeros in blocks of 1 MiB: holes too
  format.blocks = {{varnapi::kXmpBlockType, Bytes(kPacket, 0), 0.9}};
  const auto path = scratch.path("pushed.wav");
  const std::uint64_t handle = started(path);
  const std::int64_t frames = static_cast<std::int64_t>((k4GiB - kPacket / 2) / 2);
  writeSilence(handle, 0, frames);
  ASSERT_EQ(finish(handle), varnapi::kResultOk) << messages();

  const std::uint64_t length = std::filesystem::file_size(path);
  ASSERT_GT(length, k4GiB);
  const Bytes header = readBytesAt(path, 0, 48);
  EXPECT_EQ(idAt(header, 0), "RF64");
  EXPECT_EQ(u32At(header, 4), 0xFFFFFFFFu);
  EXPECT_EQ(u64At(header, 20), length - 8);
  EXPECT_EQ(u64At(header, 28), static_cast<std::uint64_t>(frames) * 2);
  EXPECT_EQ(u64At(header, 36), static_cast<std::uint64_t>(frames));
  const std::vector<FileChunk> chunks = topLevelChunks(path);
  ASSERT_EQ(chunks.size(), 4u);
  EXPECT_EQ(chunks[2].id, "data");
  EXPECT_EQ(chunks[2].sizeField, 0xFFFFFFFFu);
  EXPECT_EQ(chunks[3].id, "_PMX");
  EXPECT_EQ(chunks[3].sizeField, kPacket);
  EXPECT_EQ(reopenedFrames(path), frames);
  EXPECT_LT(allocatedBytes(path), kMostDiskUse);
}

}  // namespace
}  // namespace varntest
