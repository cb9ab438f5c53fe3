// Files beyond 4 GiB, built sparse (only their headers and a few known samples take disk): the legacy layout of
// several "data" chunks, RF64 with "ds64" and files whose sizes were never written open with the right frame count
// and read correctly near their ends.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "ImportFixture.h"
#include "host/VarnValues.h"

namespace {

using namespace varntest;

constexpr std::uint64_t kGiB = std::uint64_t{1} << 30;

// What the host sees of an opened file.
struct Info {
  std::int64_t duration;
  std::string settings;
  std::vector<varnhost::ListedBlock> blocks;
};

class LargeFileRead : public ImportTest {
 protected:
  Info info(std::uint64_t handle) {
    varnhost::HostFormat format;
    EXPECT_EQ(call(varnapi::kSelectorGetFileInfo, handle, &format), varnapi::kResultOk);
    return {format.duration, varnhost::utf8(format.settingsText.c_str()), format.addedBlocks};
  }

  // Reads frames of a 32-bit integer stereo file as floats; result and the two channels.
  std::int32_t readFrames(std::uint64_t handle, std::int64_t first, std::int64_t frames, std::vector<float>& left,
                          std::vector<float>& right) {
    left.assign(static_cast<std::size_t>(frames > 0 && frames < 64 ? frames : 0), 0.0f);
    right = left;
    varnhost::HostReadSamples request;
    request.firstFrame = first;
    request.frameCount = frames;
    request.buffers = {left.data(), right.data()};
    return call(varnapi::kSelectorReadSamples, handle, &request);
  }

  std::filesystem::path sparse(const std::string& name, const Bytes& head, std::uint64_t length) {
    const auto path = scratch.path(name);
    writeFile(path, head);
    setFileLength(path, length);
    return path;
  }

  // Opens a fixture, which must have stayed sparse; 0 when the plug-in refused it.
  std::uint64_t openSparse(const std::filesystem::path& path) {
    EXPECT_LT(allocatedBytes(path), 16 * 1024 * 1024u) << "the fixture must stay sparse";
    return open(path.string());
  }
};

// Frame values of the 32-bit file: the integer n << 20 reads as n / 2048.
Bytes frame32(std::uint32_t left, std::uint32_t right) { return concat({le32(left << 20), le32(right << 20)}); }

// RIFF size 0xFFFFFFFF; "data" of 0xFFFFFF00 bytes at 36, a second "data" of 2 GiB right after it: 6 GiB.
TEST_F(LargeFileRead, LegacyFileOfTwoDataChunks) {
  constexpr std::uint64_t kFirstSize = 0xFFFFFF00;
  constexpr std::uint64_t kFirstPayload = 44;
  constexpr std::uint64_t kSecondHeader = kFirstPayload + kFirstSize;
  constexpr std::uint64_t kSecondSize = 2 * kGiB;
  constexpr std::uint64_t kLength = kSecondHeader + 8 + kSecondSize;
  constexpr std::int64_t kFirstFrames = kFirstSize / 8;
  constexpr std::int64_t kFrames = (kFirstSize + kSecondSize) / 8;

  const Bytes head = WavBuilder()
                         .riffSize(0xFFFFFFFF)
                         .chunk("fmt ", fmtPayload(1, 2, 48000, 8, 32))
                         .raw(concat({idBytes("data"), le32(static_cast<std::uint32_t>(kFirstSize))}))
                         .bytes();
  const auto path = sparse("legacy.wav", head, kLength);
  writeAt(path, kSecondHeader, concat({idBytes("data"), le32(static_cast<std::uint32_t>(kSecondSize))}));
  writeAt(path, kSecondHeader - 16, concat({frame32(1, 2), frame32(3, 4)}));
  writeAt(path, kSecondHeader + 8, concat({frame32(5, 6), frame32(7, 8)}));
  writeAt(path, kLength - 16, concat({frame32(9, 10), frame32(11, 12)}));

  const std::uint64_t handle = openSparse(path);
  ASSERT_NE(handle, 0u);
  const Info got = info(handle);
  EXPECT_EQ(got.duration, kFrames);
  EXPECT_EQ(got.settings, "Compression:0:0;LargeFileSupport:0:1;SampleType:0:10;");

  std::vector<float> left, right;
  ASSERT_EQ(readFrames(handle, kFirstFrames - 2, 4, left, right), varnapi::kResultOk);
  EXPECT_EQ(left, (std::vector<float>{1 / 2048.0f, 3 / 2048.0f, 5 / 2048.0f, 7 / 2048.0f}));
  EXPECT_EQ(right, (std::vector<float>{2 / 2048.0f, 4 / 2048.0f, 6 / 2048.0f, 8 / 2048.0f}));
  ASSERT_EQ(readFrames(handle, kFrames - 2, 2, left, right), varnapi::kResultOk);
  EXPECT_EQ(left, (std::vector<float>{9 / 2048.0f, 11 / 2048.0f}));
  EXPECT_EQ(right, (std::vector<float>{10 / 2048.0f, 12 / 2048.0f}));
  EXPECT_EQ(readFrames(handle, kFrames - 1, 2, left, right), varnapi::kResultFailed);
  // 4 GiB in one call is refused although the data holds that much; nothing is allocated for it.
  EXPECT_EQ(readFrames(handle, 0, std::int64_t{1} << 29, left, right), varnapi::kResultFailed);
}

// RF64: "ds64" at 12, "fmt " at 48, "data" at 72 with 6 GiB of 24-bit stereo, then a "_PMX" chunk.
TEST_F(LargeFileRead, RF64FileOverFourGiB) {
  constexpr std::uint64_t kDataSize = 6 * kGiB;
  constexpr std::uint64_t kPayload = 80;
  constexpr std::uint64_t kXmpHeader = kPayload + kDataSize;
  const Bytes packet = {'<', 'x', ':', 'x', 'm', 'p', 'm', 'e', 't', 'a', '/', '>', ' ', ' ', ' ', '\n'};
  constexpr std::uint64_t kLength = kXmpHeader + 8 + 16;

  const Bytes head = WavBuilder("RF64")
                         .riffSize(0xFFFFFFFF)
                         .chunk("ds64", ds64Payload(kLength - 8, kDataSize, kDataSize / 6))
                         .chunk("fmt ", fmtPayload(1, 2, 96000, 6, 24))
                         .raw(concat({idBytes("data"), le32(0xFFFFFFFF)}))
                         .bytes();
  ASSERT_EQ(head.size(), kPayload);
  const auto path = sparse("big.rf64", head, kLength);
  const Bytes lastFrames = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
  writeAt(path, kXmpHeader - 12, lastFrames);
  writeAt(path, kXmpHeader, concat({idBytes("_PMX"), le32(16), packet}));
  ASSERT_LT(allocatedBytes(path), 16 * 1024 * 1024u) << "the fixture must stay sparse";

  const std::uint64_t handle = open(path.string());
  ASSERT_NE(handle, 0u);
  const Info got = info(handle);
  EXPECT_EQ(got.duration, static_cast<std::int64_t>(kDataSize / 6));
  EXPECT_EQ(got.settings, "Compression:0:0;LargeFileSupport:0:0;SampleType:0:20;");
  ASSERT_EQ(got.blocks.size(), 1u);
  EXPECT_EQ(got.blocks[0].size, 16);
  EXPECT_DOUBLE_EQ(got.blocks[0].placement, 0.5 + 0.5 * 8 / 24);

  Bytes out(12);
  ASSERT_EQ(readStored(handle, kDataSize - 12, out), varnapi::kResultOk);
  EXPECT_EQ(out, lastFrames);
  Bytes past(13, 0xEE);
  EXPECT_EQ(readStored(handle, kDataSize - 12, past), varnapi::kResultFailed);
  EXPECT_EQ(Bytes(past.begin(), past.begin() + 12), lastFrames);

  Bytes xmp(16);
  varnhost::HostReadBlock block;
  block.length = 16;
  block.destination = xmp.data();
  EXPECT_EQ(call(varnapi::kSelectorReadMetadataBlock, handle, &block), varnapi::kResultOk);
  EXPECT_EQ(xmp, packet);
}

// A recording cut short: "ds64" promises 8 GiB of 16-bit mono, the file holds 5 GiB of it.
TEST_F(LargeFileRead, TruncatedRF64KeepsTheFramesPresent) {
  constexpr std::uint64_t kPresent = 5 * kGiB;
  const Bytes head = WavBuilder("RF64")
                         .riffSize(0xFFFFFFFF)
                         .chunk("ds64", ds64Payload(8 * kGiB + 72, 8 * kGiB, 4 * kGiB))
                         .chunk("fmt ", fmtPayload(1, 1, 48000, 2, 16))
                         .raw(concat({idBytes("data"), le32(0xFFFFFFFF)}))
                         .bytes();
  const auto path = sparse("cut.rf64", head, head.size() + kPresent);
  writeAt(path, head.size() + kPresent - 2, {0x34, 0x12});

  const std::uint64_t handle = open(path.string());
  ASSERT_NE(handle, 0u);
  EXPECT_EQ(info(handle).duration, static_cast<std::int64_t>(kPresent / 2));
  Bytes out(2);
  ASSERT_EQ(readStored(handle, kPresent - 2, out), varnapi::kResultOk);
  EXPECT_EQ(out, (Bytes{0x34, 0x12}));
  EXPECT_EQ(readStored(handle, kPresent, out), varnapi::kResultFailed);
}

struct UnwrittenSizeCase {
  const char* name;
  std::uint32_t riffSize;
  std::uint32_t dataSize;
};

// Sizes a writer never learnt, beyond 4 GiB: 0xFFFFFFFF (FFmpeg's streamed output, a recorder still recording) and
// 0 with a RIFF size short of the data (a writer that died before fixing its header). 32-bit stereo at 44, with
// frames at the 4 GiB mark, chunk-like sample bytes after it, and a partial frame at the end.
TEST_F(LargeFileRead, SizesNeverWrittenRunToTheEnd) {
  constexpr std::uint64_t kPayload = 44;
  constexpr std::uint64_t kFourGiB = 4 * kGiB;
  constexpr std::uint64_t kDataBytes = kFourGiB + kGiB / 2;
  constexpr std::int64_t kFrames = kDataBytes / 8;
  constexpr std::int64_t kMarkFrame = kFourGiB / 8;
  // clang-format off
  const std::vector<UnwrittenSizeCase> cases = {
      {"streamed: RIFF and data sizes 0xFFFFFFFF", 0xFFFFFFFF, 0xFFFFFFFF},
      {"unfinished: RIFF and data sizes 0", 0, 0},
      {"unfinished: RIFF size 8, data size 0", 8, 0},
  };
  // clang-format on
  for (const UnwrittenSizeCase& c : cases) {
    SCOPED_TRACE(c.name);
    const Bytes head = WavBuilder()
                           .riffSize(c.riffSize)
                           .chunk("fmt ", fmtPayload(1, 2, 48000, 8, 32))
                           .raw(concat({idBytes("data"), le32(c.dataSize)}))
                           .bytes();
    ASSERT_EQ(head.size(), kPayload);
    const auto path =
        sparse(std::string("unwritten-") + std::to_string(c.riffSize) + ".wav", head, kPayload + kDataBytes + 5);
    writeAt(path, kPayload + kFourGiB - 8, concat({frame32(1, 2), frame32(3, 4), idBytes("LIST"), le32(8)}));
    writeAt(path, kPayload + kDataBytes - 16, concat({frame32(9, 10), frame32(11, 12), {1, 2, 3, 4, 5}}));

    const std::uint64_t handle = openSparse(path);
    ASSERT_NE(handle, 0u);
    const Info got = info(handle);
    EXPECT_EQ(got.duration, kFrames);
    EXPECT_EQ(got.settings, "Compression:0:0;LargeFileSupport:0:0;SampleType:0:10;");
    EXPECT_TRUE(got.blocks.empty());

    std::vector<float> left, right;
    ASSERT_EQ(readFrames(handle, kMarkFrame - 1, 3, left, right), varnapi::kResultOk);
    // The bytes "LIST" are a sample like any other.
    EXPECT_EQ(left, (std::vector<float>{1 / 2048.0f, 3 / 2048.0f, static_cast<float>(0x5453494C) * 0x1p-31f}));
    ASSERT_EQ(readFrames(handle, kFrames - 2, 2, left, right), varnapi::kResultOk);
    EXPECT_EQ(left, (std::vector<float>{9 / 2048.0f, 11 / 2048.0f}));
    EXPECT_EQ(right, (std::vector<float>{10 / 2048.0f, 12 / 2048.0f}));
    EXPECT_EQ(readFrames(handle, kFrames - 1, 2, left, right), varnapi::kResultFailed);
    std::filesystem::remove(path);
  }
}

}  // namespace
