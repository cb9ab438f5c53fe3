// varnhost info, decode and blocks end to end, on crafted files: the JSON fields the plug-in's reports become,
// the floats each stored type decodes to (the host's own convention for 1, 20, 30, 40, 50, the plug-in's
// converters for the rest), ranges that cross the host's piece and chunk boundaries, block bytes, exit codes.
#include <bit>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <nlohmann/json.hpp>
#include <sstream>

#include "ExportFiles.h"
#include "Peers.h"
#include "TestFiles.h"
#include "WavBuilder.h"
#include "host/VarnValues.h"

namespace varntest {

namespace {

// Expected texts must match the plug-in's wording exactly: the tests compare them both as whole
// JSON array entries and as parts of standard error.
const std::string kGeneralOpen = "General error attempting to open file using VarnWav plug-in.";
const std::string kBitFormat = "Unsupported bit depth or format.";

// Items of `bytes` bytes each, little-endian, from the low bytes of each value.
Bytes items(const std::vector<std::uint64_t>& values, unsigned bytes) {
  // The low bytes of a two's complement number are the same at each width, so callers may pass a
  // negative sample widened to 64 bits, or just its bit pattern: 0x8000 in 2 bytes is written 00
  // 80 and reads back as -32768. `bytes` may be at most 8, since a shift by 64 or more is
  // undefined.
  Bytes out;
  for (std::uint64_t v : values) {
    for (unsigned i = 0; i < bytes; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
  }
  return out;
}
// Bit patterns rather than numeric conversions, so that items() can store floats too. The sign of
// -0.0f survives, and for a float the upper 32 bits are zero and are dropped by a 4-byte item.
std::uint64_t f32(float x) { return std::bit_cast<std::uint32_t>(x); }
std::uint64_t f64(double x) { return std::bit_cast<std::uint64_t>(x); }

// The container size and the bit depth are separate arguments because they need not agree: the
// legacy 24.0 case below stores 24 declared bits in 4-byte items. The frame size follows from the
// container, so 2 channels of 3 bytes give 6.
Bytes plainFile(std::uint16_t tag, std::uint16_t channels, std::uint32_t rate, std::uint16_t bytes, std::uint16_t bits,
                const Bytes& data) {
  return WavBuilder()
      .chunk("fmt ", fmtPayload(tag, channels, rate, static_cast<std::uint16_t>(channels * bytes), bits))
      .chunk("data", data)
      .bytes();
}
// The rate is fixed at 48000. `bits` fills both depth arguments of the header, so the 20-bit files
// declare 20 twice while their items still take 3 bytes each.
Bytes extensibleFile(std::uint16_t channels, std::uint16_t bytes, std::uint16_t bits, std::uint32_t mask,
                     const char* subFormat, const Bytes& data) {
  return WavBuilder()
      .chunk("fmt ",
             fmtExtensible(channels, 48000, static_cast<std::uint16_t>(channels * bytes), bits, bits, mask, subFormat))
      .chunk("data", data)
      .bytes();
}

// Throws on a line that is not JSON, which fails the calling test, so stray text on standard
// output cannot pass unnoticed. A final newline adds no empty object, because getline yields
// nothing after it.
std::vector<nlohmann::json> jsonLines(const std::string& text) {
  std::vector<nlohmann::json> objects;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) objects.push_back(nlohmann::json::parse(line));
  return objects;
}

// GoogleTest builds a new fixture for each test, so each one starts with its own scratch folder,
// and names such as "blocks.wav" can recur between tests without clashing.
class ImportCli : public testing::Test {
 protected:
  // Table tests call this with the same name for each case and depend on the new bytes taking the
  // place of the previous case's.
  std::filesystem::path write(const std::string& name, const Bytes& bytes) {
    const auto path = scratch.path(name);
    writeFile(path, bytes);
    return path;
  }
  // Each call decodes to the same out.f32. After a failed run the result is an empty vector rather
  // than that file, which could still hold the floats of an earlier case.
  std::vector<float> decode(const std::filesystem::path& file) {
    const CommandResult run = varnhost("decode " + q(file) + " " + q(scratch.path("out.f32")));
    EXPECT_EQ(run.status, 0) << run.err;
    return run.status == 0 ? readRawF32(scratch.path("out.f32")) : std::vector<float>{};
  }

  ScratchDir scratch;
};

// ---- info --json

TEST_F(ImportCli, InfoReportsEveryFieldOfAPlainSixteenBitFile) {
  // Two channels of 2 bytes make a 4-byte frame, hence the 10 frames expected at the end.
  const auto file = write("plain.wav", plainFile(1, 2, 44100, 2, 16, filled(4 * 10)));
  const nlohmann::json info = fileInfo(file);
  EXPECT_EQ(info["result"], varnapi::kResultOk);
  EXPECT_EQ(info["messages"], nlohmann::json::array());
  EXPECT_EQ(info["sampleType"], 40);
  EXPECT_EQ(info["sampleTypeName"], "s16");
  EXPECT_EQ(info["accessFlags"], 3);
  // 44100 frames a second times 2 channels times 16 bits.
  EXPECT_EQ(info["bitRate"], 1411200);
  EXPECT_EQ(info["description"], "Waveform Audio 16-bit Integer");
  EXPECT_EQ(info["channels"], 2);
  EXPECT_EQ(info["sampleRate"], 44100);
  EXPECT_EQ(info["sampleFormatCode"], 20);
  // A plain stereo format leads to no label calls at all, whereas the plain mono and three-channel
  // files in the next test get a call with label 0 for each channel.
  EXPECT_EQ(info["labelCalls"], nlohmann::json::array());
  EXPECT_EQ(info["settings"], "Compression:0:0;LargeFileSupport:0:0;SampleType:0:40;");
  EXPECT_EQ(info["frames"], 10);
  EXPECT_EQ(info["blocks"], nlohmann::json::array());
}

struct InfoCase {
  const char* name;
  Bytes file;
  int sampleType;
  // In the table below, 3 goes with types 20, 30, 40 and 50, whose samples the host converts
  // itself, and 0 with types 10 and 60, which go through the plug-in's converters.
  int accessFlags;
  // Not enough to tell the types apart: 20-bit and 24-bit files both report 30, and s32 and f64
  // both report 40. Only sampleType and the settings text separate them.
  int formatCode;
  // Pairs of channel index and label, in the order of the calls. A channel can occur twice: the
  // B-format case labels its four channels 100 to 103 first and then 134 to 137. The nested braces
  // stay arrays because nlohmann::json makes an object only of pairs that begin with a string.
  nlohmann::json labelCalls;
  // LargeFileSupport is 1 just for the file with two data chunks, so the layout of a source shows
  // in its settings.
  const char* settings;
  int frames;
};

TEST_F(ImportCli, InfoReportsTypeFlagsCodeLabelsSettingsAndFrames) {
  // clang-format off
  const InfoCase cases[] = {
      {"mono u8", plainFile(1, 1, 8000, 1, 8, filled(7)), 50, 3, 10, {{0, 0}},
       "Compression:0:0;LargeFileSupport:0:0;SampleType:0:50;", 7},
      {"extensible s24 stereo", extensibleFile(2, 3, 24, 0x3, kSubFormatPCM, filled(6 * 5)), 20, 3, 30,
       {{0, 100}, {1, 101}}, "Compression:0:0;LargeFileSupport:0:0;SampleType:0:20;", 5},
      {"extensible s20", extensibleFile(2, 3, 20, 0x3, kSubFormatPCM, filled(6 * 4)), 30, 3, 30,
       {{0, 100}, {1, 101}}, "Compression:0:0;LargeFileSupport:0:0;SampleType:0:30;", 4},
      {"plain s32, three channels", plainFile(1, 3, 48000, 4, 32, filled(12 * 3)), 10, 0, 40,
       {{0, 0}, {1, 0}, {2, 0}}, "Compression:0:0;LargeFileSupport:0:0;SampleType:0:10;", 3},
      {"f64", plainFile(3, 2, 48000, 8, 64, filled(16 * 2)), 60, 0, 40, nlohmann::json::array(),
       "Compression:0:0;LargeFileSupport:0:0;SampleType:0:60;", 2},
      {"four-channel B-format", extensibleFile(4, 2, 16, 0xF, kSubFormatAmbisonicPCM, filled(8)), 40, 3, 20,
       {{0, 100}, {1, 101}, {2, 102}, {3, 103}, {0, 134}, {1, 135}, {2, 136}, {3, 137}},
       "Compression:0:0;LargeFileSupport:0:0;SampleType:0:40;", 1},
      {"two data chunks", WavBuilder()
                              .chunk("fmt ", fmtPayload(1, 2, 44100, 4, 16))
                              .chunk("data", filled(4 * 3))
                              .chunk("data", filled(4 * 2))
                              .bytes(),
       40, 3, 20, nlohmann::json::array(), "Compression:0:0;LargeFileSupport:0:1;SampleType:0:40;", 5},
  };
  // clang-format on
  for (const InfoCase& c : cases) {
    const nlohmann::json info = fileInfo(write("case.wav", c.file));
    EXPECT_EQ(info["sampleType"], c.sampleType) << c.name;
    EXPECT_EQ(info["accessFlags"], c.accessFlags) << c.name;
    EXPECT_EQ(info["sampleFormatCode"], c.formatCode) << c.name;
    EXPECT_EQ(info["labelCalls"], c.labelCalls) << c.name;
    EXPECT_EQ(info["settings"], c.settings) << c.name;
    // Frames are counted across data chunks: the last case has 12 and 8 bytes at 4 bytes a frame,
    // so 3 + 2 = 5.
    EXPECT_EQ(info["frames"], c.frames) << c.name;
  }
}

TEST_F(ImportCli, InfoListsMetadataBlocksWithTypeSizeAndPlacement) {
  const Bytes xmp = filled(1000, 'x');
  const auto file = write("blocks.wav", WavBuilder()
                                            .chunk("fmt ", fmtPayload(1, 1, 8000, 2, 16))
                                            .chunk("_PMX", xmp)
                                            .chunk("data", filled(200))
                                            .chunk("cue ", filled(5, 1))
                                            .bytes());
  const nlohmann::json blocks = fileInfo(file)["blocks"];
  // Must stop the test on failure: indexing a const JSON array past its end is undefined
  // behaviour.
  ASSERT_EQ(blocks.size(), 2u) << blocks;
  EXPECT_EQ(blocks[0]["index"], 0);
  EXPECT_EQ(blocks[0]["type"], varnapi::kXmpBlockType);
  EXPECT_EQ(blocks[0]["kind"], "xmp");
  // For XMP the size is that of the payload alone. The preserved chunk below counts its 8-byte
  // header as well, so 5 bytes of payload become 13, and the pad byte after an odd length is left
  // out.
  EXPECT_EQ(blocks[0]["size"], 1000);
  // 0.5 divides blocks before the sample data from those after it. "_PMX" stands ahead of "data"
  // in this file and "cue " behind it.
  EXPECT_LT(blocks[0]["placement"].get<double>(), 0.5);
  EXPECT_EQ(blocks[1]["index"], 1);
  EXPECT_EQ(blocks[1]["type"], varnapi::kPreservedChunkBlockType);
  EXPECT_EQ(blocks[1]["kind"], "chunk");
  EXPECT_EQ(blocks[1]["size"], 13);
  EXPECT_GE(blocks[1]["placement"].get<double>(), 0.5);
}

// Thousands of tiny chunks, XMP and others by turns, behind the data: one JSON line lists every block in file
// order, also for a file name that JSON must escape.
TEST_F(ImportCli, InfoJsonListsEveryBlockOfAFileOfManyChunks) {
  constexpr int kBlocks = 20000;
  WavBuilder file;
  file.chunk("fmt ", fmtPayload(1, 1, 8000, 2, 16)).chunk("data", filled(4));
  // Kinds repeat every 3 chunks and sizes every 4, so within 12 chunks both kinds occur with each
  // size from 1 to 4, odd ones that need a pad byte included. A slip in the padding would throw
  // off the chunks that follow.
  for (int i = 0; i < kBlocks; ++i) file.chunk(i % 3 == 0 ? "_PMX" : "abcd", filled(1 + i % 4, 'x'));
  const auto path = write("many \"blocks\"\\.wav", file.bytes());
  const CommandResult run = varnhost("info --json " + q(path));
  ASSERT_EQ(run.status, 0) << run.err;
  const std::vector<nlohmann::json> lines = jsonLines(run.out);
  ASSERT_EQ(lines.size(), 1u);
  // Parsing undoes the escapes, so this holds only if the quotes and the backslash in the name
  // were escaped correctly.
  EXPECT_EQ(lines[0]["file"], path.string());
  EXPECT_EQ(lines[0]["frames"], 2);
  const nlohmann::json& blocks = lines[0]["blocks"];
  ASSERT_EQ(blocks.size(), static_cast<std::size_t>(kBlocks));
  // Starting at the dividing value and demanding a strict rise proves two things at once: each
  // block lies behind the data, and no two share a placement, so a host sorting by it keeps the
  // file order.
  double placement = 0.5;
  for (int i = 0; i < kBlocks; ++i) {
    const nlohmann::json& block = blocks[static_cast<std::size_t>(i)];
    const bool xmp = i % 3 == 0;
    // ASSERT rather than EXPECT in this loop, so that one shifted entry ends the test instead of
    // reporting up to 20000 failures.
    ASSERT_EQ(block["index"], i);
    ASSERT_EQ(block["kind"], xmp ? "xmp" : "chunk") << i;
    ASSERT_EQ(block["type"], xmp ? varnapi::kXmpBlockType : varnapi::kPreservedChunkBlockType);
    // Block 3 is XMP with 4 bytes and reports 4; block 4 is an "abcd" chunk with 1 byte and
    // reports 9, its header included.
    ASSERT_EQ(block["size"], 1 + i % 4 + (xmp ? 0 : 8)) << i;
    ASSERT_GT(block["placement"].get<double>(), placement) << i;
    placement = block["placement"].get<double>();
  }
}

TEST_F(ImportCli, InfoOfSeveralFilesPrintsALineEachAndExitsOneWhenTheyAreNotAllRead) {
  const auto good = write("good.wav", plainFile(1, 2, 44100, 2, 16, filled(8)));
  const auto unsupported = write("unsupported.wav", unsupportedLayoutWav());
  // A RIFF container of another form type, which fails as not being a Wave file before its "fmt "
  // content matters.
  const auto notWave = write("avi.wav", WavBuilder("RIFF", "AVI ").chunk("fmt ", filled(16)).bytes());
  const CommandResult run = varnhost("info --json " + q(good) + " " + q(unsupported) + " " + q(notWave));
  // One unreadable file is enough for exit code 1, yet the files before and after it still get
  // their lines, in the order of the arguments.
  EXPECT_EQ(run.status, 1);
  const std::vector<nlohmann::json> lines = jsonLines(run.out);
  ASSERT_EQ(lines.size(), 3u) << run.out;
  EXPECT_EQ(lines[0]["result"], varnapi::kResultOk);
  EXPECT_EQ(lines[1]["result"], varnapi::kResultUnsupportedFormat);
  EXPECT_EQ(lines[1]["messages"], nlohmann::json::array({kBitFormat}));
  EXPECT_FALSE(lines[1].contains("channels")) << "no format fields for a file that did not open";
  EXPECT_EQ(lines[2]["result"], varnapi::kResultFailed);
  // A general failure carries two messages, the general one first and then the reason. The
  // unsupported format above yields its single message without the general one.
  EXPECT_EQ(lines[2]["messages"], nlohmann::json::array({kGeneralOpen, "Corrupt File: not a Wave file."}));
  EXPECT_NE(run.err.find(kBitFormat), std::string::npos) << "the plug-in's messages go to standard error";
  EXPECT_NE(run.err.find(kGeneralOpen), std::string::npos) << run.err;
}

TEST_F(ImportCli, InfoAsTextNamesTheFormat) {
  const CommandResult run = varnhost("info " + q(write("t.wav", plainFile(1, 2, 48000, 3, 24, filled(12)))));
  EXPECT_EQ(run.status, 0) << run.err;
  // The 24-bit file has a plain format chunk here, not an extensible one. Its 12 bytes at 6 a
  // frame are the 2 frames checked below.
  EXPECT_NE(run.out.find("Waveform Audio 24-bit Integer"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("frames:       2"), std::string::npos) << run.out;
}

// ---- decode

struct DecodeCase {
  const char* name;
  Bytes file;
  std::vector<float> expected;  // interleaved stereo
};

// Integers are divided by half their range, so s16 0x8000 gives -1 and 0x7FFF gives 32767/32768;
// u8 is first centred on 128. The 20-bit items fill the upper bits of 3 bytes, so 0x000010 is
// 16/2^23 = 2^-19. In s32, 0x7FFFFFFF gives exactly 1.0, as a float's 24 significant bits cannot
// hold the value just below. The legacy floats are scaled by 2^15 or 2^23 and not clipped: 65536
// becomes 2.0.
TEST_F(ImportCli, DecodeGivesEachStoredTypesFloatsBitForBit) {
  // 1e300 lies far beyond the largest float, about 3.4e38, so narrowing an f64 sample gives an
  // infinity of the same sign instead of a clipped value.
  const float kInf = std::numeric_limits<float>::infinity();
  // clang-format off
  const DecodeCase cases[] = {
      {"u8 (host)", plainFile(1, 2, 8000, 1, 8, items({0, 128, 255, 1}, 1)), {-1.0f, 0.0f, 127 / 128.0f, -127 / 128.0f}},
      {"s16 (host)", plainFile(1, 2, 8000, 2, 16, items({0x8000, 0x7FFF, 0x0001, 0xFFFF}, 2)),
       {-1.0f, 32767 / 32768.0f, 0x1p-15f, -0x1p-15f}},
      {"s24 (host)", extensibleFile(2, 3, 24, 0x3, kSubFormatPCM, items({0x800000, 0x7FFFFF, 0x000001, 0xFFFFFF}, 3)),
       {-1.0f, 8388607 * 0x1p-23f, 0x1p-23f, -0x1p-23f}},
      {"s20 in 3 bytes (host, as its container)",
       extensibleFile(2, 3, 20, 0x3, kSubFormatPCM, items({0x800000, 0x7FFFF0, 0x000010, 0xFFFFF0}, 3)),
       {-1.0f, 0x7FFFF0 * 0x1p-23f, 0x1p-19f, -0x1p-19f}},
      {"f32 (host, copied)", plainFile(3, 2, 8000, 4, 32, items({f32(0.25f), f32(-0.0f), f32(1.5f), f32(-3.0f)}, 4)),
       {0.25f, -0.0f, 1.5f, -3.0f}},
      {"s32 (plug-in)", plainFile(1, 2, 8000, 4, 32, items({0x40000000, 0x80000000, 0x7FFFFFFF, 1}, 4)),
       {0.5f, -1.0f, 1.0f, 0x1p-31f}},
      {"legacy 16.8 (plug-in)",
       WavBuilder()
           .chunk("fmt ", fmtPayloadWithExtra(1, 2, 8000, 8, 32, {0x01, 0x00}))
           .chunk("data", items({f32(16384.0f), f32(65536.0f), f32(-32768.0f), f32(1.0f)}, 4))
           .bytes(),
       {0.5f, 2.0f, -1.0f, 0x1p-15f}},
      {"legacy 24.0 (plug-in)",
       plainFile(1, 2, 8000, 4, 24, items({f32(-8388608.0f), f32(4194304.0f), f32(1.0f), f32(0.0f)}, 4)),
       {-1.0f, 0.5f, 0x1p-23f, 0.0f}},
      {"f64 (plug-in)", plainFile(3, 2, 8000, 8, 64, items({f64(0.25), f64(1e300), f64(-1e300), f64(-0.5)}, 8)),
       {0.25f, kInf, -kInf, -0.5f}},
      {"s64 (plug-in)",
       plainFile(1, 2, 8000, 8, 64, items({0x4000000000000000, 0x8000000000000000, 0x7FFFFFFFFFFFFFFF, 0}, 8)),
       {0.5f, -1.0f, 1.0f, 0.0f}},
  };
  // clang-format on
  for (const DecodeCase& c : cases) {
    const std::vector<float> decoded = decode(write("case.wav", c.file));
    // An empty string means that the decodings agree, and the 0 allows no difference between them.
    EXPECT_EQ(compareDecodings(c.expected, decoded, 0), "") << c.name;
  }
}

// Frames the host reads in pieces of 2^17 samples and writes in chunks of 2^21: every sample names its own
// position, so a piece out of place or a channel swapped at a boundary shows.
TEST_F(ImportCli, DecodeKeepsEverySampleInPlaceAcrossPiecesAndChunks) {
  struct Layout {
    const char* name;
    std::uint16_t channels;
    std::uint16_t bytes;
    // Chosen to pass the boundaries: 1100000 stereo frames are 2200000 samples, above 2^21 =
    // 2097152; 70000 stereo and 50000 three-channel frames are 140000 and 150000 samples, above
    // 2^17 = 131072. As 131072 is no multiple of 3, a piece of whole three-channel frames cannot
    // have that many samples.
    std::size_t frames;
  };
  // clang-format off
  const Layout layouts[] = {
      {"s16 stereo, stored, past one output chunk", 2, 2, 1100000},
      {"s32 stereo, converted, past one piece", 2, 4, 70000},
      {"s32 three channels, converted, pieces not a power of two", 3, 4, 50000},
  };
  // clang-format on
  for (const Layout& l : layouts) {
    std::vector<std::uint64_t> values;
    std::vector<float> expected;
    for (std::size_t i = 0; i < l.frames * l.channels; ++i) {
      // Values run from -32760 to 32760 and so fit 16 bits. The period of 65521 does not divide a
      // piece: 2^17 leaves a remainder of 30, so a sample one piece out of place is off by 30
      // steps rather than equal by chance.
      const std::int64_t v = static_cast<std::int64_t>(i % 65521) - 32760;  // both signs, never aligned to a piece
      // Multiplying by 65536 moves the value into the upper half of a 32-bit item, so both widths
      // decode to v / 32768 and can share one expected list. Each result is exact in a float,
      // which allows the comparison without tolerance.
      values.push_back(static_cast<std::uint64_t>(l.bytes == 2 ? v : v * 65536));
      expected.push_back(static_cast<float>(v) * 0x1p-15f);
    }
    const std::vector<float> decoded =
        decode(write("long.wav", plainFile(1, l.channels, 48000, l.bytes, static_cast<std::uint16_t>(8 * l.bytes),
                                           items(values, l.bytes))));
    EXPECT_EQ(compareDecodings(expected, decoded, 0), "") << l.name;
  }
}

TEST_F(ImportCli, DecodeOfAFileWithoutSamplesWritesAnEmptyFile) {
  const auto file = write("empty.wav", WavBuilder().chunk("fmt ", fmtPayload(1, 2, 44100, 4, 16)).bytes());
  // decode() also returns an empty vector after a failure, but then its own check of the exit
  // status has already failed the test.
  EXPECT_EQ(decode(file), std::vector<float>{});
  EXPECT_TRUE(std::filesystem::exists(scratch.path("out.f32")));
}

// An open reads one file. strace holds the plug-in's second open of the path (if it makes one) for two seconds,
// while another file is renamed over the path: the samples decoded are the first file's all the same, never
// the second file's text read through the first one's chunk table.
TEST_F(ImportCli, DecodeReadsTheFileItOpenedWhenAnotherIsRenamedOverItMeanwhile) {
  requireTool("strace");
  const Bytes fmt = fmtPayload(1, 1, 8000, 2, 16);
  Bytes samples;
  for (int i = 0; i < 1000; ++i) samples.push_back(static_cast<std::uint8_t>(i * 7));
  const Bytes text(1000, 'T');
  // Both files have chunks of the same sizes in swapped order. At the offset where this one keeps
  // its samples the other has the letter T, so a read from the wrong file changes the floats.
  const auto first =
      write("in.wav", WavBuilder().chunk("fmt ", fmt).chunk("data", samples).chunk("LIST", text).bytes());
  const auto second =
      write("other.wav", WavBuilder().chunk("fmt ", fmt).chunk("LIST", text).chunk("data", samples).bytes());
  // The reference comes from an undisturbed run, which must precede the race because the script
  // moves the other file over this path.
  const std::vector<float> expected = decode(first);
  ASSERT_EQ(expected.size(), 500u);

  const auto log = scratch.path("strace.log");
  // A separate output file, since out.f32 already holds the right answer from the reference run.
  const auto out = scratch.path("raced.f32");
  // LeakSanitizer cannot run under ptrace: the sanitized build checks this run without it.
  const std::string script = "ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0 strace -f -qq -o " + q(log) +
                             " -P " + q(first) + " -e trace=openat -e inject=openat:delay_enter=2000000:when=2 " +
                             varnhostCommand() + " decode " + q(first) + " " + q(out) +
                             " & pid=$!; until grep -q openat " + q(log) + " 2>/dev/null; do sleep 0.01; done; mv " +
                             q(second) + " " + q(first) + "; wait $pid";
  const CommandResult run = runCommand(script);
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(readRawF32(out), expected);
}

TEST_F(ImportCli, DecodeOfARefusedFileExitsOneWithThePlugInsMessagesAndWritesNothing) {
  const auto out = scratch.path("never.f32");
  const CommandResult run = varnhost("decode " + q(write("unsupported.wav", unsupportedLayoutWav())) + " " + q(out));
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find(kBitFormat), std::string::npos) << run.err;
  // Checks that the output is not created before the source has been accepted: a refused file must
  // not leave even an empty result behind.
  EXPECT_FALSE(std::filesystem::exists(out));
  const CommandResult missing = varnhost("decode " + q(scratch.path("missing.wav")) + " " + q(out));
  EXPECT_EQ(missing.status, 1);
  EXPECT_NE(missing.err.find(kGeneralOpen), std::string::npos) << missing.err;
}

TEST_F(ImportCli, DecodeThatCannotWriteExitsOneWithTheReason) {
  const auto file = write("f.wav", plainFile(1, 2, 44100, 2, 16, filled(4 * 300000)));
  // /dev/full can be opened like any file, but each write to it fails for lack of space, so the
  // error has to come from writing the samples and not from opening the output.
  const CommandResult run = varnhost("decode " + q(file) + " /dev/full");
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("cannot write /dev/full"), std::string::npos) << run.err;
}

// ---- blocks

TEST_F(ImportCli, BlocksListsAndExtractsXmpAndPreservedChunksByteForByte) {
  Bytes xmp;
  // (5 << 19) + 3 is 2621443 bytes, two and a half MiB and 3 bytes, so the last piece of the
  // extraction is a partial one and the length is odd.
  for (std::size_t i = 0; i < (5u << 19) + 3; ++i) xmp.push_back(static_cast<std::uint8_t>(i * 7 + i / 4096));
  const Bytes cue = {1, 2, 3, 4, 5};
  const auto file = write("blocks.wav", WavBuilder()
                                            .chunk("fmt ", fmtPayload(1, 1, 8000, 2, 16))
                                            .chunk("_PMX", xmp)
                                            .chunk("data", filled(20))
                                            .chunk("cue ", cue)
                                            .bytes());
  const CommandResult list = varnhost("blocks " + q(file));
  EXPECT_EQ(list.status, 0) << list.err;
  EXPECT_NE(list.out.find("0\txmp\t2621443 bytes\tbefore"), std::string::npos) << list.out;
  EXPECT_NE(list.out.find("1\tchunk 'cue '\t13 bytes\tafter"), std::string::npos) << list.out;

  // --extract takes the index printed in the first column of the listing.
  EXPECT_EQ(varnhost("blocks " + q(file) + " --extract 0 " + q(scratch.path("xmp"))).status, 0);
  EXPECT_EQ(readFile(scratch.path("xmp")), xmp) << "the packet, in pieces of 1 MiB";
  EXPECT_EQ(varnhost("blocks " + q(file) + " --extract 1 " + q(scratch.path("cue"))).status, 0);
  // A preserved chunk comes out with its id and length in front, 8 + 5 = 13 bytes as listed,
  // whereas the XMP block above is the bare packet.
  EXPECT_EQ(readFile(scratch.path("cue")), concat({idBytes("cue "), le32(5), cue})) << "the whole chunk, no pad";
}

// ---- exit codes

TEST_F(ImportCli, UsageErrorsExitTwoAndMissingBlocksExitOne) {
  const auto file = write("f.wav", plainFile(1, 1, 8000, 2, 16, filled(4)));
  // Arguments that cannot be understood exit with 2, and a well-formed request that cannot be met
  // exits with 1: "zero" is no index, while 3 is one that this file, having no metadata chunks,
  // does not contain. The last case shows that the file itself is readable.
  const struct {
    const char* arguments;
    int status;
    // clang-format off
  } cases[] = {
      {"info", 2},
      {"info --bogus FILE", 2},
      {"decode FILE", 2},
      {"blocks FILE --extract 0", 2},
      {"blocks FILE --extract zero OUT", 2},
      {"blocks FILE --extract 3 OUT", 1},
      {"info FILE", 0},
  };
  // clang-format on
  for (const auto& c : cases) {
    std::string arguments = c.arguments;
    // Each search starts again at the beginning of the string, so these loops end only if the
    // quoted paths contain neither FILE nor OUT. Names created in the scratch folder for this test
    // must keep to that.
    for (std::size_t at; (at = arguments.find("FILE")) != std::string::npos;) arguments.replace(at, 4, q(file));
    for (std::size_t at; (at = arguments.find("OUT")) != std::string::npos;) {
      arguments.replace(at, 3, q(scratch.path("out")));
    }
    const CommandResult run = varnhost(arguments);
    EXPECT_EQ(run.status, c.status) << c.arguments << "\n" << run.err;
  }
}

}  // namespace
}  // namespace varntest
