// Selector 17 as a host sees it: the calls on its objects, the sample type and channel order decided, the
// answers and messages, and the header of the file it leaves.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "ExportFixture.h"
#include "host/VarnValues.h"

namespace varntest {
namespace {

// Adds the one check that several tests here share to the export fixture. A test sets up the
// fixture's format, starts an export on a scratch path and compares the answer; an accepted start
// is ended with finish before the file is read back. The format, log and message sink outlive a
// loop pass, so a loop resets whatever its next case reads.
class ExportStart : public ExportTest {
 protected:
  // A start refused with code 7 before the disk is touched.
  void expectRefusedAsInvalidFormat(const Started& s, const std::filesystem::path& path) {
    EXPECT_EQ(s.result, varnapi::kResultFailed);
    EXPECT_EQ(s.handle, 0u);
    // The path must be free before the start, so a loop that reuses one name removes the file an
    // accepted case left there.
    EXPECT_FALSE(std::filesystem::exists(path));
    // The whole text is compared, so messages left from an earlier case would fail this; loops
    // clear the sink before they start.
    EXPECT_EQ(messages(), "Error 7 creating file " + path.string() +
                              ".  The destination may be full or no longer available.\n"
                              "Invalid Format.  This could indicate a corrupt file.\n");
  }
};

TEST_F(ExportStart, AsksTheHostInOrder) {
  // The last value places a block: 0.1 puts the packet before the sample data, 0.9 puts the
  // preserved chunk after it. The preserved block carries its own chunk header, here id LIST, size
  // 1 and the single byte 7.
  format.blocks = {{varnapi::kXmpBlockType, textBytes("<x/>"), 0.1},
                   {varnapi::kPreservedChunkBlockType, concat({idBytes("LIST"), le32(1), {7}}), 0.9}};
  const auto path = scratch.path("order.wav");
  const Started s = start(path);
  ASSERT_EQ(s.result, varnapi::kResultOk);
  // The list is compared whole, so an added, dropped or moved call fails. The start fetches the 4
  // bytes of "<x/>" but asks block 1 for its info alone: its bytes are due after the samples, and
  // the log is checked before finish runs.
  EXPECT_EQ(log.calls, (std::vector<std::string>{
                           "request.getMessageSink()",
                           "request.getPath()",
                           "request.getAudioFormat()",
                           "format.getSettingsText()",
                           "format.getSampleFormatCode()",
                           "format.getChannelCount()",
                           "format.getChannelLabel(0)",
                           "format.getChannelLabel(1)",
                           // the size estimate behind the reserve decision
                           "format.getDuration()",
                           "format.getMetadataBlockCount()",
                           "format.getMetadataBlockInfo(0)",
                           "format.getMetadataBlockInfo(1)",
                           "format.getSampleRate()",
                           // the blocks that belong before the sample data
                           "format.getMetadataBlockCount()",
                           "format.getMetadataBlockInfo(0)",
                           "format.getMetadataBlockBytes(0, 0, 4)",
                           "format.getMetadataBlockInfo(1)",
                           "request.setSampleAccessFlags(3)",
                           "request.setFormatDescription(Waveform Audio 16-bit Integer)",
                           "request.setHandle()",
                       }));
  EXPECT_NE(s.handle, 0u);
  EXPECT_EQ(finish(s.handle), varnapi::kResultOk);
  // Both blocks must have reached the file, on either side of the data chunk; the packet is stored
  // under the id _PMX.
  EXPECT_EQ(chunkIds(path), (std::vector<std::string>{"fmt ", "_PMX", "data", "LIST"}));
}

TEST_F(ExportStart, ASampleTypeOutsideTheTableIsRefusedSilently) {
  for (const char16_t* settings : {u"SampleType:0:7;", u"SampleType:0:-5;", u"SampleType:0:0;"}) {
    SCOPED_TRACE(utf8(settings));
    log.clear();
    format.settingsText = settings;
    format.sampleFormatCode = 0;  // not a code that fixes the type
    const auto path = scratch.path("never.wav");
    const Started s = start(path);
    EXPECT_EQ(s.result, varnapi::kResultBadSampleType);
    EXPECT_EQ(s.handle, 0u);
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_TRUE(sink.messages.empty());
    // The format code is the last thing asked, so the refusal comes before the channel count, the
    // labels and the size estimate. The log is cleared for each case so that this last call
    // belongs to it.
    EXPECT_EQ(log.calls.back(), "format.getSampleFormatCode()");
  }
}

// A row pairs the host's inputs, settings text and format code, with what the start must answer
// and what the format chunk must hold.
struct TypeCase {
  const char* name;
  // The number after "SampleType:0:" selects the type, but format codes 10, 20 and 30 override it:
  // 61 with code 10 still gives 8-bit. Code 40 keeps the float and wide types and turns 20 into
  // 32-bit float.
  const char16_t* settings;
  std::int32_t formatCode;
  std::uint32_t accessFlags;
  const char* typeName;
  std::uint16_t tag;
  // Two channels times the bytes a sample occupies, which can be more than its bits need: 20-bit
  // takes 3 bytes, so 6, and the legacy 24.0 type takes 4, so 8.
  std::uint16_t blockAlign;  // stereo
  std::uint16_t bits;
};

TEST_F(ExportStart, SampleTypeFlagsDescriptionAndFormatChunk) {
  // clang-format off
  const std::vector<TypeCase> cases = {
      {"float code keeps 32-bit float", u"SampleType:0:1;", 40, 3, "32-bit Floating Point (IEEE)", 3, 8, 32},
      {"float code keeps legacy 16.8", u"SampleType:0:2;", 40, 0, "16.8 Floating Point (Legacy Cantrel Format)", 1, 8,
       32},
      {"float code keeps legacy 24.0", u"SampleType:0:3;", 40, 0, "24.0 Floating Point (Legacy Cantrel Format)", 1, 8,
       24},
      {"float code keeps 32-bit integer", u"SampleType:0:10;", 40, 0, "32-bit Integer", 1, 8, 32},
      {"float code keeps 64-bit float", u"SampleType:0:60;", 40, 0, "64-bit Floating Point (IEEE)", 3, 16, 64},
      {"float code keeps 64-bit integer", u"SampleType:0:61;", 40, 0, "64-bit Integer", 1, 16, 64},
      {"float code turns 24-bit into 32-bit float", u"SampleType:0:20;", 40, 3, "32-bit Floating Point (IEEE)", 3, 8,
       32},
      {"8-bit code gives 8-bit", u"SampleType:0:61;", 10, 3, "8-bit Integer", 1, 2, 8},
      {"16-bit code gives 16-bit", u"SampleType:0:1;", 20, 3, "16-bit Integer", 1, 4, 16},
      {"24-bit code gives 24-bit", u"SampleType:0:30;", 30, 3, "24-bit Integer", 1, 6, 24},
      {"another code keeps 20-bit", u"SampleType:0:30;", 0, 3, "20-bit Integer", 1, 6, 20},
      {"an empty text is 32-bit float", u"", 0, 3, "32-bit Floating Point (IEEE)", 3, 8, 32},
  };
  // clang-format on
  for (const TypeCase& c : cases) {
    SCOPED_TRACE(c.name);
    format.settingsText = c.settings;
    format.sampleFormatCode = c.formatCode;
    const auto path = scratch.path("type.wav");
    const Started s = start(path);
    ASSERT_EQ(s.result, varnapi::kResultOk) << messages();
    EXPECT_EQ(s.accessFlags, c.accessFlags);
    EXPECT_EQ(s.description, std::string("Waveform Audio ") + c.typeName);
    ASSERT_EQ(finish(s.handle), varnapi::kResultOk);
    const Bytes fmt = chunkPayload(path, "fmt ");
    // Stops the test before the indexing below could run past a short payload.
    ASSERT_GE(fmt.size(), 16u);
    // Fields are little-endian: the tag is in bytes 0 and 1, block align in 12 and 13, bits per
    // sample in 14 and 15. For stereo 20-bit, bytes 12 and 13 are 6 and 0, which gives 6.
    EXPECT_EQ(fmt[0] | fmt[1] << 8, c.tag);
    EXPECT_EQ(fmt[12] | fmt[13] << 8, c.blockAlign);
    EXPECT_EQ(fmt[14] | fmt[15] << 8, c.bits);
  }
}

TEST_F(ExportStart, ReversedStereoIsWrittenInTableOrder) {
  labels({101, 100});  // host channel 0 is front right
  const auto path = scratch.path("reversed.wav");
  const Started s = start(path);
  ASSERT_EQ(s.result, varnapi::kResultOk);
  EXPECT_EQ(s.accessFlags, 3u);  // the plug-in moves the host's 16-bit buffers as they are
  // One inner vector per host channel, two frames each. Both bytes of a sample are equal, so the
  // comparison shows channel order alone: frame 0 takes 0x0A0A from channel 1, then 0x0101 from
  // channel 0.
  const std::vector<std::vector<std::int16_t>> channels = {{0x0101, 0x0202}, {0x0A0A, 0x0B0B}};
  ASSERT_EQ(write(s.handle, 0, channels), varnapi::kResultOk);
  ASSERT_EQ(finish(s.handle), varnapi::kResultOk);
  // Host channel 1 (front left) first in every frame; plain stereo format chunk.
  EXPECT_EQ(chunkPayload(path, "data"), (Bytes{0x0A, 0x0A, 0x01, 0x01, 0x0B, 0x0B, 0x02, 0x02}));
  EXPECT_EQ(chunkPayload(path, "fmt "), fmtPayloadWithExtra(1, 2, 44100, 4, 16, {}));
}

struct OrderCase {
  const char* name;
  // The index is the host channel, the value its speaker label. Labels 100 to 105 stand for bits 0
  // to 5 of the channel mask, so 100, 101 and 102 give 0x7.
  std::vector<std::uint32_t> hostLabels;
  std::uint32_t accessFlags;
  std::vector<std::uint8_t> frame;  // the file's first frame: host channel i supplies the byte value i + 1
  Bytes fmt;
};

// Known, distinct labels are sorted into mask order; otherwise the host's order stays. In the
// first case label 100 is on host channel 1, 101 on 2, 102 on 0, 103 on 3, 104 on 5 and 105 on 4,
// so the frame reads 2, 3, 1, 4, 6, 5.
TEST_F(ExportStart, ChannelOrderByLabels) {
  // clang-format off
  const std::vector<OrderCase> cases = {
      {"six shuffled channels go into mask order", {102, 100, 101, 103, 105, 104}, 3, {2, 3, 1, 4, 6, 5},
       fmtExtensible(6, 8000, 6, 8, 8, 0x3F, kSubFormatPCM)},
      {"channels in mask order stay", {100, 101, 102}, 3, {1, 2, 3}, fmtExtensible(3, 8000, 3, 8, 8, 0x7, kSubFormatPCM)},
      {"an ambisonic layout keeps the host's order", {134, 135, 136, 137}, 3, {1, 2, 3, 4},
       fmtExtensible(4, 8000, 4, 8, 8, 0, kSubFormatAmbisonicPCM)},
      {"an unknown label keeps the host's order", {101, 100, 999}, 3, {1, 2, 3},
       fmtPayloadWithExtra(1, 3, 8000, 3, 8, {})},
      {"a repeated label has no channel map", {101, 101}, 3, {1, 2}, fmtPayloadWithExtra(1, 2, 8000, 2, 8, {})},
  };
  // clang-format on
  for (const OrderCase& c : cases) {
    SCOPED_TRACE(c.name);
    format.sampleRate = 8000;
    // Code 10 makes samples 8-bit, so one byte in the data chunk is one channel and block align
    // equals the channel count.
    format.sampleFormatCode = 10;
    labels(c.hostLabels);
    const auto path = scratch.path("order.wav");
    const Started s = start(path);
    ASSERT_EQ(s.result, varnapi::kResultOk) << messages();
    EXPECT_EQ(s.accessFlags, c.accessFlags);
    std::vector<std::vector<std::uint8_t>> channels;
    for (std::size_t i = 0; i < c.hostLabels.size(); ++i) channels.push_back({static_cast<std::uint8_t>(i + 1)});
    ASSERT_EQ(write(s.handle, 0, channels), varnapi::kResultOk);
    ASSERT_EQ(finish(s.handle), varnapi::kResultOk);
    EXPECT_EQ(chunkPayload(path, "data"), c.frame);
    EXPECT_EQ(chunkPayload(path, "fmt "), c.fmt);
  }
}

struct ReserveCase {
  const char* name;
  const char16_t* settings;
  // In frames; 0 means the host does not know the length, which reserves room unless the settings
  // rule it out.
  std::int64_t duration;
  std::int64_t blockSize;  // a trailing block the estimate counts; 0: none
  bool reserve;
};

// The limit itself does not reserve: 2013264896 frames of 2 bytes plus 2048 make 0xF0000000, and
// one more frame or one metadata byte goes over. Lengths are merely announced and no samples are
// written, so the cases stay small on disk. The largest duration would overflow 64 bits if it were
// simply doubled, yet must still count as too long.
TEST_F(ExportStart, ReservesRoomForRF64WhenTheExportMayOutgrow4GiB) {
  // Mono 16-bit: 2 bytes a frame; with the 2048 bytes of headroom, this many frames estimate exactly 0xF0000000.
  constexpr std::int64_t kAtThreshold = (0xF0000000 - 2048) / 2;
  // clang-format off
  const std::vector<ReserveCase> cases = {
      {"unknown duration", u"", 0, 0, true},
      {"a short export", u"", 1000, 0, false},
      {"an estimate of exactly 0xF0000000", u"", kAtThreshold, 0, false},
      {"one frame more", u"", kAtThreshold + 1, 0, true},
      {"a metadata byte more", u"", kAtThreshold, 1, true},
      {"a negative duration estimates no samples", u"", -1, 0, false},
      {"a duration beyond any file", u"", std::numeric_limits<std::int64_t>::max(), 0, true},
      {"multiple data chunks never reserve, unknown duration", u"LargeFileSupport:0:1;", 0, 0, false},
      {"multiple data chunks never reserve, long export", u"LargeFileSupport:0:1;", kAtThreshold * 2, 0, false},
      {"any other large-file value never reserves", u"LargeFileSupport:0:2;", 0, 0, false},
  };
  // clang-format on
  for (const ReserveCase& c : cases) {
    SCOPED_TRACE(c.name);
    labels({102});
    format.settingsText = c.settings;
    format.duration = c.duration;
    // A block left from the metadata case would add its byte to the estimates of the cases after
    // it.
    format.blocks.clear();
    if (c.blockSize > 0)
      format.blocks.push_back({varnapi::kXmpBlockType, Bytes(static_cast<std::size_t>(c.blockSize), 'x'), 0.9});
    const auto path = scratch.path("reserve.wav");
    // Finishing with 1 leaves the trailing block out: the metadata case counts it in the estimate,
    // yet its file is expected to end with the data chunk.
    ASSERT_EQ(finish(started(path), 1), varnapi::kResultOk);
    // The reserved room is a JUNK chunk ahead of the format chunk, where RF64 needs its ds64
    // chunk. It stays as JUNK when the file turns out small.
    EXPECT_EQ(chunkIds(path), c.reserve ? (std::vector<std::string>{"JUNK", "fmt ", "data"})
                                        : (std::vector<std::string>{"fmt ", "data"}))
        << c.name;
  }
}

TEST_F(ExportStart, ReplacesAnExistingFile) {
  const auto path = scratch.path("existing.wav");
  // Far longer than the new file, so any old bytes left behind the new end would show in the
  // whole-file comparison.
  writeFile(path, filled(100000, 0x5A));
  ASSERT_EQ(finish(started(path)), varnapi::kResultOk);
  EXPECT_EQ(readFile(path),
            WavBuilder().chunk("fmt ", fmtPayloadWithExtra(1, 2, 44100, 4, 16, {})).chunk("data", {}).bytes());
}

TEST_F(ExportStart, ACreationFailureNamesItsCodeAndThePath) {
  // The parent folder does not exist, so creation itself fails. The message then carries code 16
  // and lacks the "Invalid Format" line that code 7 brings.
  const auto path = scratch.path("no-such-folder") / "x.wav";
  const Started s = start(path);
  EXPECT_EQ(s.result, varnapi::kResultFailed);
  EXPECT_EQ(s.handle, 0u);
  EXPECT_EQ(messages(),
            "Error 16 creating file " + path.string() + ".  The destination may be full or no longer available.\n");
}

// Two limits meet here. The frame must fit 16 bits: 8200 channels of 8 bytes make 65600 and are
// refused, 8191 make 65528 and pass. The count must also stay positive when read as signed: 32768
// channels of one byte would fit as block align but read back as -32768.
struct WidthCase {
  const char* name;
  std::int64_t channels;
  const char16_t* settings;
  std::int32_t formatCode;
  bool refused;
  std::uint16_t blockAlign;  // when written
};

// The format chunk holds the channel count and the frame's byte count (block align) in 16 bits each, and the
// channel field reads back signed: what a reader would refuse is not written.
TEST_F(ExportStart, AFrameNoFormatChunkCanHoldIsRefusedBeforeAnyLabelIsAsked) {
  // clang-format off
  const std::vector<WidthCase> cases = {
      {"70000 channels", 70000, u"", 10, true, 0},
      {"8200 channels of 64-bit integer", 8200, u"SampleType:0:61;", 40, true, 0},
      {"32768 channels of 16-bit integer", 32768, u"", 20, true, 0},
      {"65535 channels of 8-bit integer", 65535, u"", 10, true, 0},
      {"32768 channels of 8-bit integer", 32768, u"", 10, true, 0},
      {"32767 channels of 8-bit integer", 32767, u"", 10, false, 32767},
      {"8191 channels of 64-bit float", 8191, u"SampleType:0:60;", 40, false, 65528},
  };
  // clang-format on
  for (const WidthCase& c : cases) {
    SCOPED_TRACE(c.name);
    format.channelCount = c.channels;
    // The count is set directly and no labels are supplied, so the width cases depend on the count
    // and sample size.
    format.channelLabels.clear();
    format.settingsText = c.settings;
    format.sampleFormatCode = c.formatCode;
    log.calls.clear();
    sink.messages.clear();
    const auto path = scratch.path("wide.wav");
    std::filesystem::remove(path);
    const Started s = start(path);
    if (!c.refused) {
      ASSERT_EQ(s.result, varnapi::kResultOk) << messages();
      ASSERT_EQ(finish(s.handle), varnapi::kResultOk);
      const Bytes fmt = chunkPayload(path, "fmt ");
      ASSERT_GE(fmt.size(), 16u);
      EXPECT_EQ(fmt[12] | fmt[13] << 8, c.blockAlign);
      continue;
    }
    expectRefusedAsInvalidFormat(s, path);
    // The log was cleared for this case, so a label query found here would mean the host was asked
    // about channels before the width was checked.
    for (const std::string& call : log.calls) EXPECT_EQ(call.find("getChannelLabel"), std::string::npos) << call;
  }
}

// No host plays a file of rate 0, and the reader refuses it.
TEST_F(ExportStart, ARateOf0IsRefused) {
  format.sampleRate = 0;
  const auto path = scratch.path("rate0.wav");
  const Started s = start(path);
  expectRefusedAsInvalidFormat(s, path);
}

// The format chunk holds the byte rate (rate times block align) in 32 bits: a rate that would wrap it is
// refused, one that fits is written as it is.
TEST_F(ExportStart, ARateWhoseByteRateTheFormatChunkCannotHoldIsRefused) {
  struct RateCase {
    const char* name;
    std::uint32_t rate;
    std::int32_t formatCode;  // 20: 16-bit stereo, block align 4; 10: 8-bit, block align 2
    bool refused;
  };
  // The limit is on the product: 0x40000000 times 4 is 0x100000000, one past 32 bits, while
  // 0x3FFFFFFF times 4 is 0xFFFFFFFC. With a block align of 2 the boundary lies between 0x7FFFFFFF
  // and 0x80000000.
  const RateCase cases[] = {
      {"the largest rate in 16-bit stereo", 0xFFFFFFFF, 20, true},
      {"one past the largest byte rate", 0x40000000, 20, true},
      {"a byte rate of 0xFFFFFFFC", 0x3FFFFFFF, 20, false},
      {"8-bit stereo at 0x7FFFFFFF", 0x7FFFFFFF, 10, false},
      {"8-bit stereo at 0x80000000", 0x80000000, 10, true},
  };
  for (const RateCase& c : cases) {
    SCOPED_TRACE(c.name);
    format.sampleRate = c.rate;
    format.sampleFormatCode = c.formatCode;
    sink.messages.clear();
    const auto path = scratch.path("rate.wav");
    // The last case is refused after accepted ones have written this name; their file would make
    // the check that nothing was created fail.
    std::filesystem::remove(path);
    const Started s = start(path);
    if (c.refused) {
      expectRefusedAsInvalidFormat(s, path);
      continue;
    }
    ASSERT_EQ(s.result, varnapi::kResultOk) << messages();
    ASSERT_EQ(finish(s.handle), varnapi::kResultOk);
    const Bytes fmt = chunkPayload(path, "fmt ");
    ASSERT_GE(fmt.size(), 16u);
    const std::uint32_t blockAlign = fmt[12] | fmt[13] << 8;
    // The top byte is widened before its shift: as an int, a byte of 0x80 or more would land in
    // the sign bit and spread ones through the upper half of the 64-bit value.
    const std::uint64_t byteRate = fmt[8] | fmt[9] << 8 | fmt[10] << 16 | std::uint64_t{fmt[11]} << 24;
    // Multiplied in 64 bits, so a byte rate that had wrapped in the file could not match.
    EXPECT_EQ(byteRate, std::uint64_t{c.rate} * blockAlign);
  }
}

TEST_F(ExportStart, MetadataThatCannotBeWrittenFailsTheStartAndLeavesTheHeader) {
  varnhost::HostMetadataBlock broken{varnapi::kXmpBlockType, textBytes("abcd"), 0.1};
  // The block holds 4 bytes but announces 100, so the copy fails after its chunk has been begun.
  // Unlike a refused format, this failure comes when the file already exists, and the file stays.
  broken.reportedSize = 100;  // the host cannot serve what it announces
  format.blocks = {broken};
  const auto path = scratch.path("broken.wav");
  const Started s = start(path);
  EXPECT_EQ(s.result, varnapi::kResultFailed);
  EXPECT_EQ(s.handle, 0u);
  EXPECT_EQ(messages(), "Error writing metadata to the start of the file.\n");
  // The host must not be given a handle for an export that failed, since it would have nothing to
  // write to or finish.
  for (const std::string& call : log.calls) EXPECT_NE(call, "request.setHandle()");
  // Sizes fixed up; the chunk begun for the packet holds what was copied: nothing.
  EXPECT_EQ(readFile(path),
            WavBuilder().chunk("fmt ", fmtPayloadWithExtra(1, 2, 44100, 4, 16, {})).chunk("_PMX", {}).bytes());
}

TEST_F(ExportStart, ARequestWithoutAnAudioFormatIsABadArgument) {
  // The request is built by hand to pass a null audio format. The answer is the bad-argument code,
  // distinct from the general failure, and the handle stays 0.
  varnhost::HostWriteStart request(scratch.path("x.wav").u16string(), nullptr, &log, &sink);
  EXPECT_EQ(call(varnapi::kSelectorStartWriting, 0, &request), varnapi::kResultBadArgument);
  EXPECT_EQ(request.handle, 0u);
}

}  // namespace
}  // namespace varntest
