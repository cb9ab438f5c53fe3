// Selectors 7 and 8 through the built module: the sample data of all data chunks as one stream, ranges past
// the end, empty ranges, missing buffers, the refusal by sample access flags, and hostile counts from the host.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "ImportFixture.h"
#include "host/VarnValues.h"

namespace {

using namespace varntest;

class ImportRead : public ImportTest {};

constexpr std::uint8_t kUntouched = 0xEE;
constexpr float kUntouchedFloat = 99.0f;

Bytes pattern(std::size_t count, unsigned step, unsigned start) {
  Bytes out(count);
  for (std::size_t i = 0; i < count; ++i) out[i] = static_cast<std::uint8_t>((start + step * i) & 0xFF);
  return out;
}

// 16-bit stereo in two data chunks of 1000 and 600 bytes, with a chunk of its own between them.
const Bytes kFirstChunk = pattern(1000, 3, 0);
const Bytes kSecondChunk = pattern(600, 5, 1);
const Bytes kSampleData = concat({kFirstChunk, kSecondChunk});

Bytes twoDataChunks() {
  return WavBuilder()
      .riffSize(0xFFFFFFFF)
      .chunk("fmt ", fmtPayload(1, 2, 44100, 4, 16))
      .chunk("data", kFirstChunk)
      .chunk("abcd", {1, 2, 3})
      .chunk("data", kSecondChunk)
      .bytes();
}

struct StoredCase {
  const char* name;
  std::uint64_t offset;
  std::int64_t count;
  bool destination;
  std::int32_t result;
  std::size_t written;  // bytes of the sample data from offset that must be in the destination
};

TEST_F(ImportRead, StoredBytesReadAcrossDataChunks) {
  const std::uint64_t handle = open(twoDataChunks());
  using namespace varnapi;  // the table names results as the host does
  // clang-format off
  const std::vector<StoredCase> cases = {
      {"across the boundary", 800, 400, true, kResultOk, 400},
      {"everything", 0, 1600, true, kResultOk, 1600},
      {"the end of the first chunk", 996, 4, true, kResultOk, 4},
      {"inside the second chunk", 1100, 100, true, kResultOk, 100},
      {"the last frame", 1596, 4, true, kResultOk, 4},
      {"nothing", 0, 0, true, kResultOk, 0},
      {"nothing past the end", 5000, 0, true, kResultOk, 0},
      {"running past the end keeps what exists", 1500, 200, true, kResultFailed, 100},
      {"starting at the end", 1600, 1, true, kResultFailed, 0},
      {"an offset above 2^63", std::uint64_t{1} << 63, 4, true, kResultFailed, 0},
      {"the largest offset", std::numeric_limits<std::uint64_t>::max(), 4, true, kResultFailed, 0},
      {"a negative count", 0, -4, true, kResultFailed, 0},
      {"the most negative count", 0, std::numeric_limits<std::int64_t>::min(), true, kResultFailed, 0},
      {"no destination", 0, 4, false, kResultFailed, 0},
  };
  // clang-format on
  for (const StoredCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::size_t room = c.count > 0 ? static_cast<std::size_t>(c.count) : 0;
    Bytes out(room + 8, kUntouched);
    varnhost::HostReadSampleBytes request;
    request.byteOffset = c.offset;
    request.byteCount = c.count;
    request.destination = c.destination ? out.data() : nullptr;
    EXPECT_EQ(call(varnapi::kSelectorReadStoredSamples, handle, &request), c.result);
    const auto from = kSampleData.begin() + static_cast<std::ptrdiff_t>(std::min<std::uint64_t>(c.offset, 1600));
    EXPECT_EQ(Bytes(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(c.written)),
              Bytes(from, from + static_cast<std::ptrdiff_t>(c.written)));
    EXPECT_EQ(Bytes(out.begin() + static_cast<std::ptrdiff_t>(c.written), out.end()),
              filled(out.size() - c.written, kUntouched));
  }
}

// Many data chunks of sizes 1 to 7 (the odd ones padded), with other chunks between some of them: every read
// sees the payloads as one stream, wherever it starts and however many chunks it spans.
TEST_F(ImportRead, ManyDataChunksReadAsOneStream) {
  WavBuilder file;
  file.riffSize(0xFFFFFFFF).chunk("fmt ", fmtPayload(1, 1, 8000, 1, 8));
  Bytes stream;
  std::vector<std::uint64_t> starts;  // where each chunk begins in the stream
  for (unsigned i = 0; i < 3000; ++i) {
    const Bytes payload = pattern(1 + i % 7, 11, i);
    starts.push_back(stream.size());
    stream.insert(stream.end(), payload.begin(), payload.end());
    file.chunk("data", payload);
    if (i % 5 == 4) file.chunk("abcd", {9, 9});
  }
  const std::uint64_t handle = open(file.bytes());
  const auto expectRead = [&](std::uint64_t offset, std::size_t count) {
    Bytes out(count);
    ASSERT_EQ(readStored(handle, offset, out), varnapi::kResultOk) << offset << " + " << count;
    const auto from = stream.begin() + static_cast<std::ptrdiff_t>(offset);
    ASSERT_EQ(out, Bytes(from, from + static_cast<std::ptrdiff_t>(count))) << offset << " + " << count;
  };
  for (const std::uint64_t start : starts) {
    expectRead(start, 1);
    if (start > 0) {
      expectRead(start - 1, 1);
      expectRead(start - 1, 2);
    }
  }
  expectRead(0, 1);
  expectRead(stream.size() - 1, 1);
  expectRead(0, stream.size());
  expectRead(starts[100] + 1, starts[2900] - starts[100]);

  Bytes pastTheEnd(3);
  EXPECT_EQ(readStored(handle, stream.size() - 2, pastTheEnd), varnapi::kResultFailed);
  EXPECT_EQ(Bytes(pastTheEnd.begin(), pastTheEnd.begin() + 2), Bytes(stream.end() - 2, stream.end()));
}

TEST_F(ImportRead, ATruncatedRecordingReadsTheFramesPresent) {
  const Bytes present = pattern(40, 7, 2);
  const std::uint64_t handle =
      open(WavBuilder().chunk("fmt ", fmtPayload(1, 2, 44100, 4, 16)).chunkWithSize("data", 400000, present).bytes());
  varnhost::HostFormat format;
  ASSERT_EQ(call(varnapi::kSelectorGetFileInfo, handle, &format), varnapi::kResultOk);
  EXPECT_EQ(format.duration, 10);
  Bytes out(40);
  EXPECT_EQ(readStored(handle, 0, out), varnapi::kResultOk);
  EXPECT_EQ(out, present);
  Bytes beyond(8);
  EXPECT_EQ(readStored(handle, 36, beyond), varnapi::kResultFailed);
}

// A real fault in the middle of a file: another process cuts the file short after it was opened. Every read that
// reaches past the new end fails with -1 (selectors 7, 8 and 10), touching no buffer of the host's; the reads
// before it go on as before.
TEST_F(ImportRead, AFileCutShortByAnotherProcessFailsTheReadsPastItsNewEnd) {
  requireTool("truncate");
  const std::string path = write(WavBuilder()
                                     .chunk("fmt ", fmtPayload(1, 2, 44100, 4, 16))
                                     .chunk("data", kFirstChunk)
                                     .chunk("abcd", {1, 2, 3, 4})
                                     .bytes());
  const std::uint64_t handle = open(path);
  constexpr std::uint64_t kDataStart = 44;
  const CommandResult cut = runCommand("truncate -s " + std::to_string(kDataStart + 500) + " " + shellQuote(path));
  ASSERT_EQ(cut.status, 0) << cut.err;

  struct Case {
    const char* name;
    std::uint64_t offset;
    std::size_t count;
    std::int32_t result;
  };
  using namespace varnapi;  // the table names results as the host does
  for (const Case& c :
       {Case{"before the cut", 0, 400, kResultOk}, Case{"across the cut", 400, 200, kResultFailed},
        Case{"after the cut", 800, 100, kResultFailed}, Case{"before the cut, again", 100, 400, kResultOk}}) {
    SCOPED_TRACE(c.name);
    Bytes out(c.count, kUntouched);
    EXPECT_EQ(readStored(handle, c.offset, out), c.result);
    const auto from = kFirstChunk.begin() + static_cast<std::ptrdiff_t>(c.offset);
    if (c.result == varnapi::kResultOk) {
      EXPECT_EQ(out, Bytes(from, from + static_cast<std::ptrdiff_t>(c.count)));
    }
  }

  // 16-bit is converted: selector 7 reads the range whole before any channel buffer is asked for.
  const std::string convertedPath = write(plainWav(1, 2, 44100, 2, 16, kFirstChunk));
  const std::uint64_t converted = open(convertedPath);
  const CommandResult cutAgain =
      runCommand("truncate -s " + std::to_string(kDataStart + 100) + " " + shellQuote(convertedPath));
  ASSERT_EQ(cutAgain.status, 0) << cutAgain.err;
  std::vector<float> left(40, kUntouchedFloat), right(40, kUntouchedFloat);
  varnhost::HostReadSamples samples(&log);
  samples.firstFrame = 0;
  samples.frameCount = 40;
  samples.buffers = {left.data(), right.data()};
  EXPECT_EQ(call(varnapi::kSelectorReadSamples, converted, &samples), varnapi::kResultFailed);
  EXPECT_EQ(log.calls, (Calls{"request.getFirstFrame()", "request.getFrameCount()", "request.getFrameCount()"}));
  EXPECT_EQ(left, std::vector<float>(40, kUntouchedFloat));

  // The block after the sample data is gone with it.
  Bytes block(12, kUntouched);
  varnhost::HostReadBlock request;
  request.blockIndex = 0;
  request.length = 12;
  request.destination = block.data();
  EXPECT_EQ(call(varnapi::kSelectorReadMetadataBlock, handle, &request), varnapi::kResultFailed);
  EXPECT_EQ(block, filled(12, kUntouched));
}

// The converted types are refused by selector 8; the stored ones by selector 7, after a look at the range only.
TEST_F(ImportRead, AccessFlagsChooseTheSelector) {
  const std::uint64_t sixteen = open(plainWav(1, 2, 44100, 2, 16, filled(16)));
  const std::uint64_t thirtyTwo = open(plainWav(1, 2, 44100, 4, 32, filled(32)));
  Bytes out(16);
  EXPECT_EQ(readStored(thirtyTwo, 0, out), varnapi::kResultNotSupported);
  EXPECT_EQ(readStored(sixteen, 0, out), varnapi::kResultOk);

  std::vector<float> left(4, kUntouchedFloat), right(4, kUntouchedFloat);
  varnhost::HostReadSamples samples(&log);
  samples.frameCount = 4;
  samples.buffers = {left.data(), right.data()};
  EXPECT_EQ(call(varnapi::kSelectorReadSamples, sixteen, &samples), varnapi::kResultFailed);
  EXPECT_EQ(log.calls, (Calls{"request.getFirstFrame()", "request.getFrameCount()", "request.getFrameCount()"}));
  EXPECT_EQ(left, std::vector<float>(4, kUntouchedFloat));
  log.clear();
  EXPECT_EQ(call(varnapi::kSelectorReadSamples, thirtyTwo, &samples), varnapi::kResultOk);
  EXPECT_EQ(log.calls, (Calls{"request.getFirstFrame()", "request.getFrameCount()", "request.getFrameCount()",
                              "request.getChannelBuffer(0)", "request.getChannelBuffer(1)"}));
}

struct ConvertCase {
  const char* name;
  Bytes fmt;
  Bytes data;
  std::vector<std::vector<float>> channels;
};

Bytes f32(float v) {
  std::uint32_t bits;
  std::memcpy(&bits, &v, 4);
  return le32(bits);
}
Bytes f64(double v) {
  std::uint64_t bits;
  std::memcpy(&bits, &v, 8);
  return le64(bits);
}

// One file of each converted type, the values that show its scale, sign and rounding.
TEST_F(ImportRead, ConvertsEachTypeToFloat) {
  const float inf = std::numeric_limits<float>::infinity();
  // clang-format off
  const std::vector<ConvertCase> cases = {
      {"32-bit integer stereo", fmtPayload(1, 2, 48000, 8, 32),
       concat({le32(0), le32(0x40000000), le32(0x80000000), le32(0x7FFFFFFF), le32(0xFFFFFFFF), le32(0xC0000000)}),
       {{0.0f, -1.0f, -4.656612873077393e-10f}, {0.5f, 1.0f, -0.5f}}},
      {"16.8 float", fmtPayloadWithExtra(1, 1, 48000, 4, 32, {1, 0}),
       concat({f32(16384.0f), f32(65536.0f), f32(-32768.0f)}), {{0.5f, 2.0f, -1.0f}}},
      {"24.0 float", fmtPayload(1, 1, 48000, 4, 24), concat({f32(-8388608.0f), f32(4194304.0f), f32(16777216.0f)}),
       {{-1.0f, 0.5f, 2.0f}}},
      {"64-bit float", fmtPayload(3, 1, 48000, 8, 64), concat({f64(0.25), f64(1e300), f64(-0.1)}),
       {{0.25f, inf, static_cast<float>(-0.1)}}},
      {"64-bit integer", fmtPayload(1, 1, 48000, 8, 64),
       concat({le64(0x4000000000000000), le64(0x8000000000000000), le64(0x7FFFFFFFFFFFFFFF)}), {{0.5f, -1.0f, 1.0f}}},
  };
  // clang-format on
  for (const ConvertCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::uint64_t handle = open(WavBuilder().chunk("fmt ", c.fmt).chunk("data", c.data).bytes());
    std::vector<std::vector<float>> got(c.channels.size(), std::vector<float>(4, kUntouchedFloat));
    varnhost::HostReadSamples request;
    request.frameCount = 3;
    for (auto& channel : got) request.buffers.push_back(channel.data());
    ASSERT_EQ(call(varnapi::kSelectorReadSamples, handle, &request), varnapi::kResultOk);
    for (std::size_t ch = 0; ch < c.channels.size(); ++ch) {
      std::vector<float> expected = c.channels[ch];
      expected.push_back(kUntouchedFloat);
      EXPECT_EQ(got[ch], expected) << "channel " << ch;
    }
  }
}

// A host whose second answer to getFrameCount is larger than the first.
class GrowingFrameCount : public varnhost::HostReadSamples {
 public:
  std::int64_t getFrameCount() override { return frameCount + answers++ * 1000; }
  int answers = 0;
};

struct FrameCase {
  const char* name;
  std::int64_t first;
  std::int64_t frames;
  std::vector<bool> buffers;  // which channels get one
  std::int32_t result;
  std::size_t written;  // frames written into each given buffer, from `first`
};

// 32-bit integer stereo, 8 frames: frame f, channel c holds (2f + c + 1) << 24.
TEST_F(ImportRead, FrameRangesAndHostileCounts) {
  Bytes data;
  for (std::uint32_t i = 0; i < 16; ++i) data = concat({data, le32((i + 1) << 24)});
  const std::uint64_t handle = open(plainWav(1, 2, 48000, 4, 32, data));
  constexpr std::int64_t kMost = std::numeric_limits<std::int64_t>::max();
  using namespace varnapi;  // the table names results as the host does
  // clang-format off
  const std::vector<FrameCase> cases = {
      {"all frames", 0, 8, {true, true}, kResultOk, 8},
      {"the last three", 5, 3, {true, true}, kResultOk, 3},
      {"10 frames from 5 before the end", 3, 10, {true, true}, kResultFailed, 0},
      {"one frame past the end", 8, 1, {true, true}, kResultFailed, 0},
      {"0 frames", 0, 0, {true, true}, kResultOk, 0},
      {"0 frames far past the end", 1000000, 0, {true, true}, kResultOk, 0},
      {"0 frames at the largest first frame", kMost, 0, {true, true}, kResultOk, 0},
      {"0 frames at a negative first frame", -5, 0, {true, true}, kResultOk, 0},
      {"no buffer for channel 0", 0, 8, {false, true}, kResultOk, 8},
      {"no buffers at all", 0, 8, {}, kResultOk, 0},
      {"a negative first frame", -1, 2, {true, true}, kResultFailed, 0},
      {"a negative frame count", 0, -2, {true, true}, kResultFailed, 0},
      {"the most negative frame count", 0, std::numeric_limits<std::int64_t>::min(), {true, true}, kResultFailed, 0},
      {"a frame count whose byte count overflows", 0, kMost / 4, {true, true}, kResultFailed, 0},
      {"a first frame whose offset overflows", kMost / 4, 1, {true, true}, kResultFailed, 0},
      {"a byte count of 2^32", 0, std::int64_t{1} << 29, {true, true}, kResultFailed, 0},
  };
  // clang-format on
  for (const FrameCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::vector<float>> buffers(2, std::vector<float>(9, kUntouchedFloat));
    varnhost::HostReadSamples request;
    request.firstFrame = c.first;
    request.frameCount = c.frames;
    for (std::size_t ch = 0; ch < c.buffers.size(); ++ch) {
      request.buffers.push_back(c.buffers[ch] ? buffers[ch].data() : nullptr);
    }
    EXPECT_EQ(call(varnapi::kSelectorReadSamples, handle, &request), c.result);
    for (std::size_t ch = 0; ch < 2; ++ch) {
      const bool given = ch < c.buffers.size() && c.buffers[ch];
      for (std::size_t i = 0; i < 9; ++i) {
        const bool written = given && i < c.written;
        const float expected =
            written
                ? static_cast<float>(2 * (c.first + static_cast<std::int64_t>(i)) + static_cast<std::int64_t>(ch) + 1) /
                      128.0f
                : kUntouchedFloat;
        EXPECT_EQ(buffers[ch][i], expected) << "channel " << ch << " frame " << i;
      }
    }
  }

  std::vector<float> left(16, kUntouchedFloat), right(16, kUntouchedFloat);
  GrowingFrameCount growing;
  growing.frameCount = 1;
  growing.buffers = {left.data(), right.data()};
  EXPECT_EQ(call(varnapi::kSelectorReadSamples, handle, &growing), varnapi::kResultFailed);
  EXPECT_EQ(left, std::vector<float>(16, kUntouchedFloat));
}

}  // namespace
