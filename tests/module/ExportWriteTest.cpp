// Selectors 18 and 19 as a host sees them: blocks accepted, refused and converted, and files finished,
// abandoned or failing on the way.
#include <gtest/gtest.h>

#include <bit>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <sys/resource.h>
#include <vector>

#include "ExportFixture.h"
#include "SmallTmpfs.h"
#include "host/VarnValues.h"

namespace varntest {
namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

using ExportWrite = ExportTest;

// Little-endian bytes of each value, assembled byte by byte.
template <typename T>
Bytes leBytes(const std::vector<T>& values) {
  using Bits = std::conditional_t<sizeof(T) == 8, std::uint64_t, std::uint32_t>;
  Bytes out;
  for (const T value : values) {
    const auto bits = std::bit_cast<Bits>(value);
    for (std::size_t i = 0; i < sizeof(T); ++i) out.push_back(static_cast<std::uint8_t>(bits >> (8 * i)));
  }
  return out;
}

TEST_F(ExportWrite, AsksTheHostInOrder) {
  format.blocks = {{varnapi::kPreservedChunkBlockType, concat({idBytes("LIST"), le32(3), textBytes("abc")}), 0.9}};
  const auto path = scratch.path("order.wav");
  const std::uint64_t handle = started(path);
  log.clear();
  const std::vector<std::vector<std::int16_t>> channels = {{1, 2}, {3, 4}};
  ASSERT_EQ(write(handle, 0, channels), varnapi::kResultOk);
  EXPECT_EQ(log.calls, (std::vector<std::string>{"request.getMessageSink()", "request.getFrameCount()",
                                                 "request.getChannelBuffer(0)", "request.getChannelBuffer(1)",
                                                 "request.getFirstFrame()"}));
  log.clear();
  ASSERT_EQ(finish(handle), varnapi::kResultOk);
  EXPECT_EQ(log.calls, (std::vector<std::string>{
                           "request.getMessageSink()", "request.getAudioFormat()", "request.getSkipTrailingMetadata()",
                           "format.getMetadataBlockCount()", "format.getMetadataBlockInfo(0)",
                           "format.getMetadataBlockBytes(0, 0, 8)", "format.getMetadataBlockBytes(0, 8, 3)"}));
  EXPECT_EQ(chunkIds(path), (std::vector<std::string>{"fmt ", "data", "LIST"}));
  EXPECT_EQ(reopenedFrames(path), 2);
}

struct ConversionCase {
  const char* name;
  const char16_t* settings;
  std::vector<float> input;
  Bytes stored;
};

TEST_F(ExportWrite, ConvertsFloatsToTheStoredType) {
  // clang-format off
  const std::vector<ConversionCase> cases = {
      {"32-bit integer: limits, half, truncation toward zero, NaN", u"SampleType:0:10;",
       {1.0f, -1.0f, 0.5f, -0.99999988079071044921875f, 2.0f, kNaN},
       leBytes<std::int32_t>({2147483647, -2147483647 - 1, 1073741824, -2147483392, 2147483647, 0})},
      {"64-bit integer: 1.0 is the largest double below 2^63", u"SampleType:0:61;", {1.0f, -1.0f, 0.5f, -4.0f, kNaN},
       leBytes<std::int64_t>({9223372036854774784, std::numeric_limits<std::int64_t>::min(), 4611686018427387904,
                              std::numeric_limits<std::int64_t>::min(), 0})},
      {"legacy 16.8 scales without a limit", u"SampleType:0:2;", {1.5f, -2.0f, 0.25f},
       leBytes<float>({49152.0f, -65536.0f, 8192.0f})},
      {"legacy 24.0 scales without a limit", u"SampleType:0:3;", {1.0f, 0.5f, 3.0f},
       leBytes<float>({8388608.0f, 4194304.0f, 25165824.0f})},
      {"64-bit float widens", u"SampleType:0:60;", {0.1f, -1.0f, 5.0f},
       leBytes<double>({static_cast<double>(0.1f), -1.0, 5.0})},
  };
  // clang-format on
  for (const ConversionCase& c : cases) {
    SCOPED_TRACE(c.name);
    format.settingsText = c.settings;
    format.sampleFormatCode = 40;
    labels({102});  // mono: the converter writes every item
    const auto path = scratch.path("convert.wav");
    const std::uint64_t handle = started(path);
    ASSERT_EQ(write(handle, 0, std::vector<std::vector<float>>{c.input}), varnapi::kResultOk) << messages();
    ASSERT_EQ(finish(handle), varnapi::kResultOk);
    EXPECT_EQ(chunkPayload(path, "data"), c.stored);
    EXPECT_EQ(reopenedFrames(path), static_cast<std::int64_t>(c.input.size()));
  }
}

TEST_F(ExportWrite, ConvertedChannelsFollowTheChannelMap) {
  format.settingsText = u"SampleType:0:10;";
  format.sampleFormatCode = 40;
  labels({101, 100});
  const auto path = scratch.path("map.wav");
  const std::uint64_t handle = started(path);
  ASSERT_EQ(write(handle, 0, std::vector<std::vector<float>>{{0.5f, 0.25f}, {-0.5f, -0.25f}}), varnapi::kResultOk);
  ASSERT_EQ(finish(handle), varnapi::kResultOk);
  EXPECT_EQ(chunkPayload(path, "data"), leBytes<std::int32_t>({-1073741824, 1073741824, -536870912, 536870912}));
}

struct StoredMapCase {
  const char* name;
  const char16_t* settings;
  std::int32_t formatCode;
  std::int32_t sampleType;
};

// The types whose samples the host encodes keep asking for the stored encoding when the channels are reordered:
// the plug-in copies those buffers byte for byte, so a host that sent floats would fill the slots with parts
// of floats.
TEST_F(ExportWrite, StoredChannelsFollowTheChannelMapInTheHostsEncoding) {
  // clang-format off
  const std::vector<StoredMapCase> cases = {
      {"8-bit", u"", 10, 50},           {"16-bit", u"", 20, 40},       {"24-bit", u"", 30, 20},
      {"20-bit", u"SampleType:0:30;", 0, 30}, {"32-bit float", u"SampleType:0:1;", 40, 1},
  };
  // clang-format on
  for (const StoredMapCase& c : cases) {
    SCOPED_TRACE(c.name);
    format.settingsText = c.settings;
    format.sampleFormatCode = c.formatCode;
    labels({101, 100});  // host channel 0 is front right
    const auto path = scratch.path("stored-map.wav");
    const Started s = start(path);
    ASSERT_EQ(s.result, varnapi::kResultOk) << messages();
    EXPECT_EQ(s.accessFlags, 3u);
    ASSERT_EQ(writeAsHost(s, c.sampleType, 0, {{0.5f, -0.25f}, {-0.5f, 0.25f}}), varnapi::kResultOk);
    ASSERT_EQ(finish(s.handle), varnapi::kResultOk);
    const Bytes data = chunkPayload(path, "data");
    ASSERT_EQ(data.size(), 4 * varnhost::hostCodedBytesPerSample(c.sampleType));
    std::vector<float> frames(4);
    ASSERT_TRUE(
        varnhost::decodeStoredSamples(c.sampleType, reinterpret_cast<const std::byte*>(data.data()), 4, frames.data()));
    EXPECT_EQ(frames, (std::vector<float>{-0.5f, 0.5f, 0.25f, -0.25f}));  // front left first in every frame
  }
}

TEST_F(ExportWrite, MonoStoredSamplesGoStraightFromTheHostBuffer) {
  labels({102});
  const auto path = scratch.path("mono.wav");
  const std::uint64_t handle = started(path);
  const std::vector<std::int16_t> samples = {-32768, -1, 0, 1, 32767};
  ASSERT_EQ(write(handle, 0, std::vector<std::vector<std::int16_t>>{samples}), varnapi::kResultOk);
  ASSERT_EQ(finish(handle), varnapi::kResultOk);
  EXPECT_EQ(chunkPayload(path, "data"), (Bytes{0x00, 0x80, 0xFF, 0xFF, 0x00, 0x00, 0x01, 0x00, 0xFF, 0x7F}));
}

TEST_F(ExportWrite, ABlockThatDoesNotContinueIsRefusedWithCode4) {
  const std::vector<std::int16_t> first(10, 0x1111);
  const std::vector<std::int16_t> second(3, 0x2222);
  struct Case {
    const char* name;
    std::int64_t firstFrame;
  };
  for (const Case& c : {Case{"leaves a gap", 20}, Case{"overlaps", 5}, Case{"restarts", 0}, Case{"negative", -1},
                        Case{"beyond any offset", std::numeric_limits<std::int64_t>::max()}}) {
    SCOPED_TRACE(c.name);
    sink.messages.clear();
    const auto path = scratch.path("refused.wav");
    const std::uint64_t handle = started(path);
    ASSERT_EQ(write(handle, 0, std::vector<std::vector<std::int16_t>>{first, first}), varnapi::kResultOk);
    EXPECT_EQ(write(handle, c.firstFrame, std::vector<std::vector<std::int16_t>>{second, second}),
              varnapi::kResultFailed);
    EXPECT_EQ(messages(), "Error 4 writing samples to the file\n");
    // The handle stays usable, and the next block must still continue at frame 10.
    ASSERT_EQ(write(handle, 10, std::vector<std::vector<std::int16_t>>{second, second}), varnapi::kResultOk);
    ASSERT_EQ(finish(handle), varnapi::kResultOk);
    EXPECT_EQ(chunkPayload(path, "data"), concat({filled(40, 0x11), filled(12, 0x22)}));
    EXPECT_EQ(reopenedFrames(path), 13);
  }
}

struct BadBlockCase {
  const char* name;
  std::vector<std::uint32_t> labels;
  const char16_t* settings;
  std::int64_t frameCount;
  std::vector<bool> hasBuffer;
};

TEST_F(ExportWrite, BlocksThatCannotBeWrittenAreBadArguments) {
  // clang-format off
  const std::vector<BadBlockCase> cases = {
      {"exactly 2^31 bytes", {100, 101}, u"", std::int64_t{1} << 28, {true, true}},
      {"a count whose size overflows", {100, 101}, u"", std::numeric_limits<std::int64_t>::max(), {true, true}},
      {"a negative count", {100, 101}, u"", -1, {true, true}},
      {"a missing second buffer", {100, 101}, u"", 4, {true, false}},
      {"a missing mono buffer without conversion", {102}, u"", 4, {false}},
      {"a missing mono buffer with conversion", {102}, u"SampleType:0:10;", 4, {false}},
  };
  // clang-format on
  const std::vector<float> samples(16, 0.25f);
  for (const BadBlockCase& c : cases) {
    SCOPED_TRACE(c.name);
    labels(c.labels);
    format.settingsText = c.settings;
    format.sampleFormatCode = 40;
    const auto path = scratch.path("bad.wav");
    const std::uint64_t handle = started(path);
    std::vector<const void*> buffers;
    for (const bool present : c.hasBuffer) buffers.push_back(present ? samples.data() : nullptr);
    log.clear();
    EXPECT_EQ(write(handle, 0, c.frameCount, buffers), varnapi::kResultBadArgument);
    EXPECT_TRUE(sink.messages.empty());
    ASSERT_EQ(finish(handle), varnapi::kResultOk);
    EXPECT_EQ(chunkIds(path), (std::vector<std::string>{"fmt ", "data"}));
    EXPECT_TRUE(chunkPayload(path, "data").empty()) << "nothing written";
  }
}

// A handle holds a file being read or one being written; the selectors of the other kind refuse it and touch
// neither file.
TEST_F(ExportWrite, TheSelectorsOfTheOtherKindRefuseAHandle) {
  const auto path = scratch.path("other.wav");
  const std::uint64_t writing = started(path);
  varnhost::HostFormat info;
  EXPECT_EQ(call(varnapi::kSelectorGetFileInfo, writing, &info), varnapi::kResultFailed);
  Bytes stored(16, 0xEE);
  varnhost::HostReadSampleBytes readStored;
  readStored.byteCount = static_cast<std::int64_t>(stored.size());
  readStored.destination = stored.data();
  EXPECT_EQ(call(varnapi::kSelectorReadStoredSamples, writing, &readStored),
            varnapi::kResultNotSupported);  // its access flags are 0
  std::vector<float> left(4, 9.0f), right(4, 9.0f);
  varnhost::HostReadSamples readConverted;
  readConverted.frameCount = 4;
  readConverted.buffers = {left.data(), right.data()};
  EXPECT_EQ(call(varnapi::kSelectorReadSamples, writing, &readConverted), varnapi::kResultFailed);
  varnhost::HostReadBlock readBlock;
  readBlock.length = 4;
  readBlock.destination = stored.data();
  EXPECT_EQ(call(varnapi::kSelectorReadMetadataBlock, writing, &readBlock), varnapi::kResultFailed);
  EXPECT_EQ(stored, Bytes(16, 0xEE));
  EXPECT_EQ(left, std::vector<float>(4, 9.0f));
  const std::vector<std::vector<std::int16_t>> block = {{1, 2}, {3, 4}};
  EXPECT_EQ(write(writing, 0, block), varnapi::kResultOk);
  ASSERT_EQ(finish(writing), varnapi::kResultOk);

  varnhost::HostOpenFile open(path.u16string());
  ASSERT_EQ(call(varnapi::kSelectorOpenForReading, 0, &open), varnapi::kResultOk);
  EXPECT_EQ(write(open.handle, 2, block), varnapi::kResultBadArgument);
  EXPECT_EQ(call(varnapi::kSelectorCloseHandle, open.handle, nullptr), varnapi::kResultOk);
  EXPECT_EQ(chunkPayload(path, "data"), (Bytes{1, 0, 3, 0, 2, 0, 4, 0}));
}

// A file without channels is one no reader opens again, ours among them: it is never begun.
TEST_F(ExportWrite, AFileWithoutChannelsIsRefusedAtStart) {
  labels({});
  const auto path = scratch.path("none.wav");
  const Started s = start(path);
  EXPECT_EQ(s.result, varnapi::kResultFailed);
  EXPECT_EQ(s.handle, 0u);
  EXPECT_FALSE(std::filesystem::exists(path));
}

TEST_F(ExportWrite, TheSkipFlagIsTheLowByte) {
  format.blocks = {{varnapi::kXmpBlockType, textBytes("<before/>"), 0.25},
                   {varnapi::kXmpBlockType, textBytes("<after/>"), 0.75}};
  struct Case {
    std::int32_t flag;
    bool trailing;
  };
  for (const Case& c : {Case{0, true}, Case{1, false}, Case{0x100, true}, Case{0xFF01, false}}) {
    SCOPED_TRACE(c.flag);
    const auto path = scratch.path("skip.wav");
    const std::uint64_t handle = started(path);
    ASSERT_EQ(write(handle, 0, std::vector<std::vector<std::int16_t>>{{1}, {2}}), varnapi::kResultOk);
    ASSERT_EQ(finish(handle, c.flag), varnapi::kResultOk);
    EXPECT_EQ(chunkIds(path), c.trailing ? (std::vector<std::string>{"fmt ", "_PMX", "data", "_PMX"})
                                         : (std::vector<std::string>{"fmt ", "_PMX", "data"}));
    // The sizes are fixed up either way.
    EXPECT_EQ(u32At(readBytesAt(path, 4, 4), 0), std::filesystem::file_size(path) - 8);
  }
}

// Readers refuse a WAVE file without a data chunk; an export of no samples has an empty one, between the
// metadata of both ends.
TEST_F(ExportWrite, AFileWithoutSamplesFinishesWithAnEmptyDataChunk) {
  format.blocks = {{varnapi::kXmpBlockType, textBytes("<a/>"), 0.25},
                   {varnapi::kXmpBlockType, textBytes("<b/>"), 0.75}};
  const auto path = scratch.path("silent.wav");
  ASSERT_EQ(finish(started(path)), varnapi::kResultOk);
  EXPECT_TRUE(sink.messages.empty());
  EXPECT_EQ(readFile(path), WavBuilder()
                                .chunk("fmt ", fmtPayloadWithExtra(1, 2, 44100, 4, 16, {}))
                                .chunk("_PMX", textBytes("<a/>"))
                                .chunk("data", {})
                                .chunk("_PMX", textBytes("<b/>"))
                                .bytes());
  EXPECT_EQ(reopenedFrames(path), 0);
}

// While the export runs, the RIFF size and the data size say "read to the end of the file"; a file closed
// through selector 12 instead of finished gets the true sizes of what was written.
TEST_F(ExportWrite, SizesAreUnknownWhileWrittenAndTrueWhenTheHandleIsClosedInstead) {
  const auto path = scratch.path("abandoned.wav");
  const std::uint64_t handle = started(path);
  const std::vector<std::int16_t> samples(10000, 0x0102);  // 40 000 bytes: past the stream's buffer, on disk
  ASSERT_EQ(write(handle, 0, std::vector<std::vector<std::int16_t>>{samples, samples}), varnapi::kResultOk);
  const Bytes meanwhile = readBytesAt(path, 0, 46);
  ASSERT_EQ(meanwhile.size(), 46u);
  EXPECT_EQ(u32At(meanwhile, 4), 0xFFFFFFFFu) << "RIFF size";
  EXPECT_EQ(idAt(meanwhile, 38), "data");
  EXPECT_EQ(u32At(meanwhile, 42), 0xFFFFFFFFu) << "data size";
  ASSERT_EQ(write(handle, 10000, std::vector<std::vector<std::int16_t>>{{0x0304}, {0x0506}}), varnapi::kResultOk);
  EXPECT_EQ(call(varnapi::kSelectorCloseHandle, handle, nullptr), varnapi::kResultOk);
  Bytes data;
  for (std::size_t i = 0; i < 2 * samples.size(); ++i) data.insert(data.end(), {0x02, 0x01});
  data.insert(data.end(), {0x04, 0x03, 0x06, 0x05});
  EXPECT_EQ(readFile(path),
            WavBuilder().chunk("fmt ", fmtPayloadWithExtra(1, 2, 44100, 4, 16, {})).chunk("data", data).bytes());
  EXPECT_EQ(reopenedFrames(path), 10001);
}

// Limits how large this test process may make a file, so that the host stream fails as on a full disk.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    std::signal(SIGXFSZ, SIG_IGN);  // a write beyond the limit then fails with EFBIG instead of ending the process
    ::getrlimit(RLIMIT_FSIZE, &saved_);
    rlimit limit = saved_;
    limit.rlim_cur = bytes;
    ::setrlimit(RLIMIT_FSIZE, &limit);
  }
  ~FileSizeLimit() { ::setrlimit(RLIMIT_FSIZE, &saved_); }

 private:
  rlimit saved_{};
};

// A block this large (2 MiB a channel) passes the buffer and is written behind: the host stream reports its
// failure at its next call, so the next block, or finishing, reports it; it is never lost. A handle closed
// instead has no one to tell, but its file's header still describes what reached the disk.
TEST_F(ExportWrite, AStreamFailureWhileWritingIsCode17) {
  enum class Then { kNextBlock, kFinish, kClose };
  struct Case {
    const char* what;
    Then then;
    const char* message;
  };
  // clang-format off
  const Case cases[] = {
      {"the next block", Then::kNextBlock, "Error 17 writing samples to the file\n"},
      {"finishing", Then::kFinish, "Error 17 on finishing the file.\n"},
      {"closing the handle", Then::kClose, ""},
  };
  // clang-format on
  const std::vector<std::int16_t> samples(1 << 20, 0x1234);
  const std::vector<std::vector<std::int16_t>> block{samples, samples};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    sink.messages.clear();
    const auto path = scratch.path(std::string(c.what) + ".wav");
    const std::uint64_t handle = started(path);
    const FileSizeLimit limit(1 << 20);
    EXPECT_EQ(write(handle, 0, block), varnapi::kResultOk) << "written behind";
    if (c.then == Then::kNextBlock) {
      EXPECT_EQ(write(handle, static_cast<std::int64_t>(samples.size()), block), varnapi::kResultFailed);
      EXPECT_EQ(messages(), c.message);
      sink.messages.clear();
      EXPECT_EQ(write(handle, static_cast<std::int64_t>(samples.size()), block), varnapi::kResultFailed)
          << "nothing is written past the bytes that were lost";
      finish(handle);
    } else if (c.then == Then::kFinish) {
      EXPECT_EQ(finish(handle), varnapi::kResultFailed);
      EXPECT_EQ(messages(), c.message);
    } else {
      EXPECT_EQ(call(varnapi::kSelectorCloseHandle, handle, nullptr), varnapi::kResultOk);
      EXPECT_EQ(messages(), c.message);
    }
    const std::uint64_t length = std::filesystem::file_size(path);
    EXPECT_LE(length, 1u << 20);
    // The failure was heard before the fix-ups, which still ran: the header describes what reached the file.
    const Bytes header = readBytesAt(path, 0, 8);
    EXPECT_EQ(idAt(header, 0), "RIFF");
    EXPECT_EQ(u32At(header, 4), length - 8);
  }
}

TEST_F(ExportWrite, AStreamFailureWhileFinishingIsReported) {
  const auto path = scratch.path("full.wav");
  const std::uint64_t handle = started(path);
  // Small enough to wait in the stream's buffer until finishing hands it on.
  ASSERT_EQ(write(handle, 0,
                  std::vector<std::vector<std::int16_t>>{std::vector<std::int16_t>(1000, 7),
                                                         std::vector<std::int16_t>(1000, 7)}),
            varnapi::kResultOk);
  {
    const FileSizeLimit limit(1024);
    EXPECT_EQ(finish(handle), varnapi::kResultFailed);
  }
  EXPECT_EQ(messages(), "Error 17 on finishing the file.\n");
  // The handle is gone; the file keeps what reached it.
  EXPECT_LE(std::filesystem::file_size(path), 1024u);
  EXPECT_EQ(idAt(readBytesAt(path, 0, 4), 0), "RIFF");
}

TEST_F(ExportWrite, LosingTheLastBufferedByteIsReported) {
  labels({102});
  format.sampleFormatCode = 10;
  const auto path = scratch.path("pad.wav");
  const std::uint64_t handle = started(path);
  ASSERT_EQ(write(handle, 0, std::vector<std::vector<std::uint8_t>>{{1, 2, 3}}), varnapi::kResultOk);
  // Header, format chunk and the odd data fit; only the data's pad byte, the last one handed on, does not.
  const std::uint64_t beforePad = 12 + (8 + 18) + (8 + 3);
  {
    const FileSizeLimit limit(beforePad);
    EXPECT_EQ(finish(handle), varnapi::kResultFailed);
  }
  EXPECT_EQ(messages(), "Error 17 on finishing the file.\n");
  EXPECT_EQ(std::filesystem::file_size(path), beforePad);
}

// The chunks the sizes describe, walked from the RIFF header: each must lie within the file and the walk
// must end where the RIFF size says. Returns the ids after the data chunk.
std::vector<std::string> idsAfterTheData(const std::filesystem::path& path) {
  const std::uint64_t length = std::filesystem::file_size(path);
  const std::uint64_t riffEnd = u32At(readBytesAt(path, 0, 8), 4) + std::uint64_t{8};
  EXPECT_LE(riffEnd, length);
  std::vector<std::string> after;
  bool pastData = false;
  std::uint64_t end = 12;
  for (const FileChunk& chunk : topLevelChunks(path)) {
    if (chunk.offset >= riffEnd) break;
    EXPECT_LE(chunk.offset + 8 + chunk.size, length) << chunk.id << " runs past the end of the file";
    if (pastData) after.push_back(chunk.id);
    pastData = pastData || chunk.id == "data";
    end = std::min(length, chunk.offset + 8 + chunk.size + chunk.size % 2);
  }
  EXPECT_EQ(end, riffEnd) << "the RIFF size covers exactly the chunks";
  return after;
}

// A disk that really fills (a small tmpfs in the test's folder; mounting needs root, as `make check` has in
// CI). Whatever step the disk fills at, finishing says so, and the file's sizes describe what it holds whole:
// the samples that reached it, and no chunk cut short.
TEST_F(ExportWrite, OnADiskThatFillsTheSizesDescribeWhatReachedTheFile) {
  const Bytes ixml = concat({idBytes("iXML"), le32(99992), filled(99992, 'x')});
  format.blocks = {{varnapi::kPreservedChunkBlockType, ixml, 0.9},
                   {varnapi::kPreservedChunkBlockType, concat({idBytes("LIST"), le32(2), textBytes("ok")}), 0.9}};
  const std::vector<std::int16_t> samples(10000, 0x0102);  // 40 000 bytes a block
  struct Case {
    const char* name;
    int blocksBeforeTheDiskFills;
    bool writeFails;
    const char* messages;
    std::vector<std::string> afterData;
  };
  // clang-format off
  const std::vector<Case> cases = {
      {"while the trailing metadata is written", 1, false,
       "Error 17 on finishing the file.\nError writing metadata to the end of the file.\n", {"JUNK"}},
      {"while the samples are written", 0, true,
       "Error 17 writing samples to the file\nError 17 on finishing the file.\n", {}},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    sink.messages.clear();
    ScratchDir dir;
    SmallTmpfs disk(dir.path("disk"), 512 * 1024);
    ASSERT_TRUE(disk.mounted());
    const auto path = disk.path("full.wav");
    const std::uint64_t handle = started(path);
    std::int64_t frames = 0;
    for (int i = 0; i < c.blocksBeforeTheDiskFills; ++i, frames += 10000) {
      ASSERT_EQ(write(handle, frames, std::vector<std::vector<std::int16_t>>{samples, samples}), varnapi::kResultOk);
    }
    disk.leaveFree(24 * 1024);
    for (int i = 0; i < 3 && c.writeFails; ++i, frames += 10000) {
      if (write(handle, frames, std::vector<std::vector<std::int16_t>>{samples, samples}) != varnapi::kResultOk) break;
    }
    EXPECT_EQ(finish(handle), varnapi::kResultFailed);
    EXPECT_EQ(messages(), c.messages);
    EXPECT_EQ(idsAfterTheData(path), c.afterData) << "what was cut short is padding, not a chunk";
    const Bytes data = chunkPayload(path, "data");
    if (!c.writeFails) {
      EXPECT_EQ(data.size(), 40000u);
    }
    EXPECT_GT(data.size(), 0u);
    for (std::size_t i = 0; i < data.size(); ++i) {
      ASSERT_EQ(data[i], i % 2 == 0 ? 0x02 : 0x01) << "sample byte " << i;
    }
    EXPECT_EQ(reopenedFrames(path), static_cast<std::int64_t>(data.size() / 4));
  }
}

// A host that, when asked for the bytes of a block from one offset on, first copies the file as it stands: what
// a kill at that moment would leave.
class CopiesTheFileMidBlock : public varnhost::HostFormat {
 public:
  using HostFormat::HostFormat;
  bool getMetadataBlockBytes(std::int32_t index, void* destination, std::int64_t offset, std::int64_t length) override {
    if (offset == copyAt) std::filesystem::copy_file(file, copy, std::filesystem::copy_options::overwrite_existing);
    return HostFormat::getMetadataBlockBytes(index, destination, offset, length);
  }
  std::int64_t copyAt = -1;
  std::filesystem::path file;
  std::filesystem::path copy;
};

// A chunk being written reads, until it is ended, as padding of unknown length: a file left while it was being
// copied opens with all its frames and lists none of the chunk's payload as blocks of its own. The copy is
// taken while the third 1 MiB piece is read, when the first has surely reached the disk.
TEST_F(ExportWrite, AChunkStillBeingWrittenReadsAsPadding) {
  constexpr std::int64_t kMiB = 1 << 20;
  const Bytes text = filled(static_cast<std::size_t>(3 * kMiB), 'x');  // walked as headers: chunks "xxxx"
  struct Case {
    const char* name;
    varnhost::HostMetadataBlock block;
    std::int64_t payloadAt;  // where the chunk's payload begins among the block's bytes
    const char* id;
  };
  // clang-format off
  const std::vector<Case> cases = {
      {"a preserved chunk", {varnapi::kPreservedChunkBlockType, concat({idBytes("iXML"), le32(0), text}), 0.9}, 8, "iXML"},
      {"an XMP packet", {varnapi::kXmpBlockType, text, 0.9}, 0, "_PMX"},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CopiesTheFileMidBlock host(&log);
    host.sampleRate = format.sampleRate;
    host.sampleFormatCode = format.sampleFormatCode;
    host.channelCount = format.channelCount;
    host.channelLabels = format.channelLabels;
    host.duration = format.duration;
    host.blocks = {c.block};
    host.file = scratch.path(std::string(c.name) + ".wav");
    host.copy = scratch.path(std::string(c.name) + " cut.wav");
    host.copyAt = c.payloadAt + 2 * kMiB;

    varnhost::HostWriteStart request(host.file.u16string(), &host, &log, &sink);
    ASSERT_EQ(call(varnapi::kSelectorStartWriting, 0, &request), varnapi::kResultOk) << messages();
    ASSERT_EQ(write(request.handle, 0, std::vector<std::vector<std::int16_t>>{{1, 2, 3}, {4, 5, 6}}),
              varnapi::kResultOk);
    varnhost::HostWriteFinish finishing(&host, &log, &sink);
    ASSERT_EQ(call(varnapi::kSelectorFinishWriting, request.handle, &finishing), varnapi::kResultOk) << messages();
    EXPECT_EQ(chunkIds(host.file), (std::vector<std::string>{"fmt ", "data", c.id}));

    varnhost::HostOpenFile open(host.copy.u16string());
    ASSERT_EQ(call(varnapi::kSelectorOpenForReading, 0, &open), varnapi::kResultOk);
    varnhost::HostFormat reopened;
    EXPECT_EQ(call(varnapi::kSelectorGetFileInfo, open.handle, &reopened), varnapi::kResultOk);
    call(varnapi::kSelectorCloseHandle, open.handle, nullptr);
    EXPECT_EQ(reopened.duration, 3);
    EXPECT_TRUE(reopened.addedBlocks.empty())
        << reopened.addedBlocks.size() << " blocks, the first " << reopened.addedBlocks.front().type;

    const std::vector<FileChunk> cut = topLevelChunks(host.copy);
    EXPECT_EQ(chunkIds(host.copy), (std::vector<std::string>{"fmt ", "data", "JUNK"}));
    ASSERT_EQ(cut.size(), 3u);
    EXPECT_EQ(cut[1].sizeField, 12u);
    EXPECT_EQ(cut[2].sizeField, 0xFFFFFFFFu);
    EXPECT_GE(std::filesystem::file_size(host.copy), cut[2].offset + 8 + kMiB) << "the first piece is on disk";
  }
}

// A block the host gives that cannot become a chunk fails the finish, as it fails the start before the data;
// the blocks after it are still written.
TEST_F(ExportWrite, ATrailingChunkTooLargeToWriteFailsTheFinish) {
  varnhost::HostMetadataBlock huge{varnapi::kPreservedChunkBlockType, concat({idBytes("iXML"), le32(0)}), 0.9};
  huge.reportedSize = (std::int64_t{5} << 30) + 8;
  format.blocks = {huge, {varnapi::kPreservedChunkBlockType, concat({idBytes("LIST"), le32(2), textBytes("ok")}), 0.9}};
  const auto path = scratch.path("huge.wav");
  const std::uint64_t handle = started(path);
  ASSERT_EQ(write(handle, 0, std::vector<std::vector<std::int16_t>>{{1}, {2}}), varnapi::kResultOk);
  EXPECT_EQ(finish(handle), varnapi::kResultFailed);
  EXPECT_EQ(messages(), "Error writing metadata to the end of the file.\n");
  EXPECT_EQ(idsAfterTheData(path), (std::vector<std::string>{"LIST"}));
  EXPECT_EQ(u32At(readBytesAt(path, 4, 4), 0), std::filesystem::file_size(path) - 8);
}

}  // namespace
}  // namespace varntest
