// The stand-in streams on real files: exact reads, seeks, failures as the host's error, the buffered stream's
// pass-through, holes for silence, and writes that fail part-way on a volume that fills.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <numeric>

#include "SmallTmpfs.h"
#include "TestFiles.h"
#include "tovcore/ByteStreams.h"
#include "tovcore/Error.h"

using tovcore::File;

namespace {

std::vector<std::uint8_t> counting(std::size_t n) {
  std::vector<std::uint8_t> bytes(n);
  std::iota(bytes.begin(), bytes.end(), std::uint8_t{0});
  return bytes;
}

File fileAt(const std::filesystem::path& path) { return File(tovcore::UTF8ToUTF16(path.string())); }

// Records what reaches the stream below a buffer.
class RecordingStream : public tovcore::OByteStream {
 public:
  void WriteBlock(const void* bytes, std::uint32_t length) override {
    writes.push_back(length);
    const auto* b = static_cast<const std::uint8_t*>(bytes);
    if (data.size() < position + length) data.resize(position + length);
    std::memcpy(data.data() + position, b, length);
    position += length;
  }
  void SetPos(std::uint64_t p) override {
    seeks.push_back(p);
    position = p;
  }
  std::uint64_t GetPos() override { return position; }

  std::vector<std::uint32_t> writes;
  std::vector<std::uint64_t> seeks;
  std::vector<std::uint8_t> data;
  std::uint64_t position = 0;
};

}  // namespace

TEST(InputStream, ReadsExactBlocksAtTheSetPosition) {
  varntest::ScratchDir dir;
  varntest::writeFile(dir.path("in.bin"), counting(1000));
  tovcore::IPlatformByteStream in(fileAt(dir.path("in.bin")), 1);
  std::uint8_t block[10];
  in.CurPos(500);
  in.ReadBlock(block, 10);
  EXPECT_EQ(block[0], static_cast<std::uint8_t>(500 & 0xFF));
  EXPECT_EQ(in.CurPos(), 510u);
  in.CurPos(0);
  in.ReadBlock(block, 4);
  EXPECT_EQ(block[3], 3);
}

TEST(InputStream, AReadPastTheEndThrowsTheHostError) {
  varntest::ScratchDir dir;
  varntest::writeFile(dir.path("in.bin"), counting(100));
  tovcore::IPlatformByteStream in(fileAt(dir.path("in.bin")), 1);
  std::vector<std::uint8_t> block(50, 0xEE);
  in.CurPos(80);
  EXPECT_THROW(in.ReadBlock(block.data(), 50), tovcore::Error);
  EXPECT_EQ(block[19], 99) << "the bytes before the end were read";
  in.CurPos(1000);
  EXPECT_THROW(in.ReadBlock(block.data(), 1), tovcore::Error);
}

TEST(InputStream, OpeningAMissingFileThrows) {
  varntest::ScratchDir dir;
  EXPECT_THROW(tovcore::IPlatformByteStream(fileAt(dir.path("missing.wav")), 1), tovcore::Error);
  EXPECT_THROW(tovcore::IPlatformByteStream(fileAt(dir.path("missing.wav")), 2), tovcore::Error);
}

TEST(OutputStream, OpeningInAMissingFolderThrows) {
  varntest::ScratchDir dir;
  EXPECT_THROW(tovcore::OPlatformByteStream(fileAt(dir.path("no/such/dir/out.wav")), 1), tovcore::Error);
}

TEST(OutputStream, WritesSeeksAndReportsItsLength) {
  varntest::ScratchDir dir;
  const File file = fileAt(dir.path("out.bin"));
  {
    tovcore::OPlatformByteStream out(file, 1);
    const auto bytes = counting(200);
    out.WriteBlock(bytes.data(), 200);
    out.SetPos(4);
    const std::uint8_t patch[2] = {0xAA, 0xBB};
    out.WriteBlock(patch, 2);
    EXPECT_EQ(out.GetPos(), 6u);
    EXPECT_EQ(out.Length(), 200u);
  }
  const auto back = varntest::readFile(dir.path("out.bin"));
  ASSERT_EQ(back.size(), 200u);
  EXPECT_EQ(back[3], 3);
  EXPECT_EQ(back[4], 0xAA);
  EXPECT_EQ(back[6], 6);
}

TEST(OutputStream, WritingToAFullDeviceThrows) {
  tovcore::OPlatformByteStream out(File(u"/dev/full"), 1);
  const auto bytes = counting(100);
  EXPECT_THROW(out.WriteBlock(bytes.data(), 100), tovcore::Error);
}

TEST(OutputStream, SilenceBeyondTheEndBecomesAHoleAndTheFileKeepsItsLength) {
  varntest::ScratchDir dir;
  const auto path = dir.path("sparse.bin");
  constexpr std::uint64_t kSilence = 256ull << 20;  // 256 MiB of zeros in 8 MiB blocks
  {
    tovcore::OPlatformByteStream out(fileAt(path), 1);
    const auto head = counting(44);
    out.WriteBlock(head.data(), 44);
    const std::vector<std::uint8_t> zeros(8u << 20, 0);
    for (std::uint64_t done = 0; done < kSilence; done += zeros.size()) {
      out.WriteBlock(zeros.data(), static_cast<std::uint32_t>(zeros.size()));
    }
    EXPECT_EQ(out.Length(), 44 + kSilence);
    out.SetPos(4);  // a header patch after the holes
    const std::uint8_t patch[4] = {1, 2, 3, 4};
    out.WriteBlock(patch, 4);
  }
  EXPECT_EQ(std::filesystem::file_size(path), 44 + kSilence);
  EXPECT_LT(varntest::allocatedBytes(path), 4u << 20) << "silence took disk space";
  tovcore::IPlatformByteStream in(fileAt(path), 1);
  std::uint8_t tail[16];
  in.CurPos(44 + kSilence - 16);
  in.ReadBlock(tail, 16);
  for (std::uint8_t b : tail) EXPECT_EQ(b, 0);
  std::uint8_t head[8];
  in.CurPos(0);
  in.ReadBlock(head, 8);
  EXPECT_EQ(head[4], 1);
  EXPECT_EQ(head[7], 4);
}

TEST(OutputStream, ZerosOverExistingBytesAreWrittenNotSkipped) {
  varntest::ScratchDir dir;
  const auto path = dir.path("overwrite.bin");
  const std::vector<std::uint8_t> ones(1u << 20, 0x11);
  const std::vector<std::uint8_t> zeros(1u << 20, 0);
  {
    tovcore::OPlatformByteStream out(fileAt(path), 1);
    out.WriteBlock(ones.data(), static_cast<std::uint32_t>(ones.size()));
    out.SetPos(0);
    out.WriteBlock(zeros.data(), static_cast<std::uint32_t>(zeros.size()));
  }
  const auto back = varntest::readFile(path);
  ASSERT_EQ(back.size(), ones.size());
  EXPECT_EQ(std::count(back.begin(), back.end(), 0), static_cast<std::ptrdiff_t>(back.size()));
}

TEST(OutputStream, AFileEndingInSilenceStillHasItsFullLength) {
  varntest::ScratchDir dir;
  const auto path = dir.path("tail.bin");
  {
    tovcore::OPlatformByteStream out(fileAt(path), 1);
    const std::vector<std::uint8_t> zeros(1u << 20, 0);
    out.WriteBlock(zeros.data(), static_cast<std::uint32_t>(zeros.size()));
  }  // no Length() asked: the destructor must extend the file
  EXPECT_EQ(std::filesystem::file_size(path), 1u << 20);
}

TEST(BufferedStream, SmallWritesAreGatheredAndLargeOnesPassStraightThrough) {
  RecordingStream below;
  {
    tovcore::OBufferedByteStream buffered(below, 32768, 4096);
    const auto small = counting(1000);
    for (int i = 0; i < 10; ++i) buffered.WriteBlock(small.data(), 1000);
    EXPECT_TRUE(below.writes.empty()) << "10 000 bytes fit the buffer";
    EXPECT_EQ(buffered.GetPos(), 10000u);
    const std::vector<std::uint8_t> large(100000, 7);
    buffered.WriteBlock(large.data(), static_cast<std::uint32_t>(large.size()));
    ASSERT_EQ(below.writes.size(), 2u);
    EXPECT_EQ(below.writes[0], 10000u) << "pending bytes first";
    EXPECT_EQ(below.writes[1], 100000u) << "then the large block unsplit";
    buffered.WriteBlock(small.data(), 10);
  }
  EXPECT_EQ(below.writes.back(), 10u) << "the destructor hands the pending bytes on";
  EXPECT_EQ(below.data.size(), 110010u);
}

TEST(BufferedStream, SeekingFlushesFirstAndKeepsPositionsRight) {
  RecordingStream below;
  tovcore::OBufferedByteStream buffered(below, 32768, 4096);
  const auto bytes = counting(100);
  buffered.WriteBlock(bytes.data(), 100);
  buffered.SetPos(10);
  buffered.WriteBlock(bytes.data(), 2);
  EXPECT_EQ(buffered.GetPos(), 12u);
  buffered.SetPos(100);
  buffered.Flush();
  EXPECT_EQ(below.data[10], 0);
  EXPECT_EQ(below.data[11], 1);
  EXPECT_EQ(below.data[12], 12);
  EXPECT_EQ(below.data.size(), 100u);
}

// A full disk, for real: a small tmpfs in the test's own folder (mounting needs root, which `make check` has in
// CI). Neither stream may forget a failed write: the buffer keeps its bytes until the stream below took them
// all, and the platform stream leaves its position at the start of a failed block and counts in its length
// whatever part of the block reached the file.
class StreamsOnAFullDisk : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(disk.mounted()); }

  varntest::ScratchDir dir;
  varntest::SmallTmpfs disk{dir.path("disk"), 256 * 1024};
  const std::filesystem::path path = disk.path("out.bin");
};

TEST_F(StreamsOnAFullDisk, ABufferThatCannotBeHandedOnKeepsItsBytesForTheNextFlush) {
  const auto bytes = counting(48000);
  tovcore::OPlatformByteStream platform(fileAt(path), 1);
  tovcore::OBufferedByteStream buffered(platform, 32768, 4096);
  disk.leaveFree(16 * 1024);
  std::size_t written = 0;
  bool failed = false;
  // 1000 bytes at a time: the buffer fills at 32 768, and handing it on fails half-way.
  for (; written < bytes.size(); written += 1000) {
    try {
      buffered.WriteBlock(bytes.data() + written, 1000);
    } catch (const tovcore::Error&) {
      failed = true;
      break;
    }
  }
  ASSERT_TRUE(failed) << "the volume never filled";
  EXPECT_EQ(written, 32000u) << "the write that needed the buffer handed on is the one that fails";
  EXPECT_EQ(buffered.GetPos(), 32000u) << "the failed block is not counted, the pending ones still are";
  EXPECT_THROW(buffered.Flush(), tovcore::Error) << "still no room, still reported";
  disk.freeFiller();
  for (; written < bytes.size(); written += 1000) buffered.WriteBlock(bytes.data() + written, 1000);
  buffered.Flush();
  EXPECT_EQ(platform.Length(), bytes.size());
  EXPECT_EQ(varntest::readFile(path), bytes) << "every byte, in its place";
}

TEST_F(StreamsOnAFullDisk, AFailedBlockKeepsThePositionAndCountsWhatReachedTheFile) {
  const auto head = counting(100);
  const std::vector<std::uint8_t> block(64 * 1024, 0x5A);
  tovcore::OPlatformByteStream out(fileAt(path), 1);
  out.WriteBlock(head.data(), 100);
  disk.leaveFree(16 * 1024);
  EXPECT_THROW(out.WriteBlock(block.data(), static_cast<std::uint32_t>(block.size())), tovcore::Error);
  EXPECT_EQ(out.GetPos(), 100u) << "the block was not written as a whole";
  const std::uint64_t reached = std::filesystem::file_size(path);
  EXPECT_GT(reached, 100u) << "part of the block reached the file";
  EXPECT_LT(reached, 100u + block.size());
  EXPECT_EQ(out.Length(), reached) << "the length is what the file holds";
  disk.freeFiller();
  out.WriteBlock(block.data(), static_cast<std::uint32_t>(block.size()));
  EXPECT_EQ(out.Length(), 100u + block.size());
  const auto back = varntest::readFile(path);
  ASSERT_EQ(back.size(), 100u + block.size());
  EXPECT_TRUE(std::equal(head.begin(), head.end(), back.begin()));
  EXPECT_EQ(std::count(back.begin() + 100, back.end(), 0x5A), static_cast<std::ptrdiff_t>(block.size()));
}

// A block written behind on a volume that fills, for real (a tmpfs of 1 MiB in the test's own folder; mounting
// needs root, which `make check` has in CI). Its failure comes from the stream's next call, whichever it is;
// no write may then start beyond the bytes that were lost, while the header before them can still be patched;
// once those bytes are written again, the stream goes on as before.
struct NextCall {
  const char* what;
  std::function<void(tovcore::OPlatformByteStream&)> call;
};

TEST(WriteBehindOnAFullDisk, TheFailureComesFromTheNextCallAndLeavesNoGap) {
  const std::vector<std::uint8_t> block(tovcore::OPlatformByteStream::kBehindBlock * 2, 0x5A);
  const auto size = static_cast<std::uint32_t>(block.size());
  const auto head = counting(100);
  // clang-format off
  const std::vector<NextCall> nextCalls = {
      {"a small write", [&](tovcore::OPlatformByteStream& out) { out.WriteBlock(head.data(), 10); }},
      {"a block written behind", [&](tovcore::OPlatformByteStream& out) { out.WriteBlock(block.data(), size); }},
      {"a seek", [](tovcore::OPlatformByteStream& out) { out.SetPos(0); }},
      {"the length", [](tovcore::OPlatformByteStream& out) { out.Length(); }},
  };
  // clang-format on
  for (const NextCall& next : nextCalls) {
    SCOPED_TRACE(next.what);
    varntest::ScratchDir dir;
    varntest::SmallTmpfs disk{dir.path("disk"), 1024 * 1024};
    ASSERT_TRUE(disk.mounted());
    const auto path = disk.path("out.bin");
    tovcore::OPlatformByteStream out(fileAt(path), 1);
    out.WriteBlock(head.data(), 100);
    disk.leaveFree(64 * 1024);
    out.WriteBlock(block.data(), size);  // handed to the writer thread: no failure yet
    EXPECT_EQ(out.GetPos(), 100u + size);
    EXPECT_THROW(next.call(out), tovcore::Error);
    EXPECT_EQ(out.GetPos(), 100u + size) << "the failing call moves nothing";

    EXPECT_THROW(out.WriteBlock(head.data(), 10), tovcore::Error) << "nothing beyond the lost bytes";
    const std::uint64_t reached = std::filesystem::file_size(path);
    EXPECT_GT(reached, 100u);
    EXPECT_LT(reached, 100u + size);
    EXPECT_EQ(out.Length(), reached) << "the length is what the file holds";
    const std::uint8_t patch[4] = {0xAA, 0xBB, 0xCC, 0xDD};
    out.SetPos(0);
    out.WriteBlock(patch, 4);  // before the lost bytes: allowed

    disk.freeFiller();
    out.SetPos(100);
    out.WriteBlock(block.data(), size);
    out.WriteBlock(head.data(), 100);  // past the bytes written again: allowed
    EXPECT_EQ(out.Length(), 200u + size);
    const auto back = varntest::readFile(path);
    ASSERT_EQ(back.size(), 200u + size);
    EXPECT_TRUE(std::equal(patch, patch + 4, back.begin()));
    EXPECT_TRUE(std::equal(head.begin() + 4, head.end(), back.begin() + 4));
    EXPECT_EQ(std::count(back.begin() + 100, back.begin() + 100 + size, 0x5A), static_cast<std::ptrdiff_t>(size));
    EXPECT_TRUE(std::equal(head.begin(), head.end(), back.begin() + 100 + size));
  }
}
