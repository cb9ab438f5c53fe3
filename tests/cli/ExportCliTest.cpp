// varnhost encode, convert and tone end to end: the built varnhost driving the built module, the files read
// back through `varnhost decode` and `varnhost info`, and their bytes looked at directly.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "ExportFiles.h"
#include "Peers.h"
#include "TestFiles.h"
#include "WavBuilder.h"

namespace varntest {

namespace {

constexpr unsigned kRate = 48000;

// A signal that reaches every corner of a type: both full-scale ends, beyond them, the smallest steps of
// both signs, zero, values that round half-way, and noise.
std::vector<float> edgeSignal(std::size_t frames, unsigned channels) {
  static const float kEdges[] = {0.0f,      1.0f,       -1.0f,       1.5f,      -1.5f,      0.5f,        -0.5f,
                                 0x1p-20f,  -0x1p-20f,  0x1p-8f,     -0x1p-8f,  0.9999999f, -0.9999999f, 1.0f / 3,
                                 -2.0f / 3, 0x1.8p-15f, -0x1.8p-15f, 0x1.8p-7f, -0x1.8p-7f};
  std::vector<float> samples(frames * channels);
  std::mt19937 random(7);
  std::uniform_real_distribution<float> noise(-1.0f, 1.0f);
  for (std::size_t i = 0; i < samples.size(); ++i) {
    samples[i] =
        i < std::size(kEdges) * channels ? kEdges[i / channels] * (i % channels == 0 ? 1.0f : -1.0f) : noise(random);
  }
  return samples;
}

struct RoundTripCase {
  const char* name;
  int sampleType;
  double step;  // one step of the type's grid; 0: the float is kept exactly
  bool clamps;  // integer types hold nothing beyond full scale
};

// clang-format off
const RoundTripCase kRoundTrips[] = {
    {"u8", 50, 0x1p-7, true},       {"s16", 40, 0x1p-15, true},    {"s20", 30, 0x1p-19, true},
    {"s24", 20, 0x1p-23, true},     {"s32", 10, 0x1p-31, true},    {"s64", 61, 0x1p-63, true},
    {"f32", 1, 0.0, false},         {"f64", 60, 0.0, false},       {"legacy16", 2, 0.0, false},
    {"legacy24", 3, 0.0, false},
};
// clang-format on

void PrintTo(const RoundTripCase& c, std::ostream* out) { *out << c.name; }

class EncodeRoundTrip : public testing::TestWithParam<RoundTripCase> {};

// Every sample comes back within one step of the type (half a step of rounding, or the step the top end
// loses to the grid), the integer types clamped to full scale, the float types exact.
TEST_P(EncodeRoundTrip, DecodesToTheSamplesWithinThePrecisionOfTheType) {
  const RoundTripCase& c = GetParam();
  ScratchDir scratch;
  const std::vector<float> signal = edgeSignal(5000, 2);
  writeFloats(scratch.path("in.f32"), signal);
  const auto wav = scratch.path("out.wav");
  const CommandResult run = varnhost("encode " + q(scratch.path("in.f32")) + " " + q(wav) +
                                     " --rate 48000 --channels 2 "
                                     "--sample-type " +
                                     c.name);
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(fileInfo(wav)["sampleType"], c.sampleType);

  const std::vector<float> decoded = decodeWithVarnhost(wav, scratch.path("back.f32"));
  ASSERT_EQ(decoded.size(), signal.size());
  std::size_t wrong = 0;
  for (std::size_t i = 0; i < signal.size(); ++i) {
    const double expected = c.clamps ? std::clamp<double>(signal[i], -1.0, 1.0) : signal[i];
    if (std::fabs(decoded[i] - expected) > c.step) {
      if (wrong++ < 5) ADD_FAILURE() << "sample " << i << ": " << signal[i] << " came back as " << decoded[i];
    }
  }
  EXPECT_EQ(wrong, 0u);
}

INSTANTIATE_TEST_SUITE_P(EverySampleType, EncodeRoundTrip, testing::ValuesIn(kRoundTrips),
                         [](const auto& param) { return std::string(param.param.name); });

// Labels out of the WAVE speaker order make the plug-in reorder the channels into that order; the host still
// hands over its buffers in its own order and its own encoding, whichever type the plug-in converts. Each file
// channel must then hold exactly what the same host channel gives a file in speaker order.
TEST(EncodeCli, ChannelsOutOfSpeakerOrderAreWrittenInIt) {
  for (const char* type : {"u8", "s16", "s20", "s24", "f32", "s32", "f64", "legacy16"}) {
    SCOPED_TRACE(type);
    ScratchDir scratch;
    writeFloats(scratch.path("in.f32"), edgeSignal(3000, 3));
    const std::string encode =
        "encode " + q(scratch.path("in.f32")) + " --rate 48000 --channels 3 --sample-type " + type + " --labels ";
    const auto inOrder = scratch.path("in-order.wav");
    const auto reordered = scratch.path("reordered.wav");
    ASSERT_EQ(varnhost(encode + "100,101,102 " + q(inOrder)).status, 0);
    // Host channel 0 is the centre, 1 the left, 2 the right.
    const CommandResult run = varnhost(encode + "102,100,101 " + q(reordered));
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(fileInfo(reordered)["labelCalls"], nlohmann::json::parse("[[0,100],[1,101],[2,102]]"));

    const std::vector<float> plain = decodeWithVarnhost(inOrder, scratch.path("in-order.f32"));
    const std::vector<float> decoded = decodeWithVarnhost(reordered, scratch.path("reordered.f32"));
    ASSERT_EQ(decoded.size(), plain.size());
    std::vector<float> expected(plain.size());
    for (std::size_t f = 0; f < plain.size() / 3; ++f) {
      for (std::size_t c = 0; c < 3; ++c) expected[f * 3 + c] = plain[f * 3 + (c + 1) % 3];
    }
    EXPECT_EQ(compareDecodings(expected, decoded, 0), "");
  }
}

// More frames than the host hands over in one call: the blocks follow each other without a gap or an overlap,
// through the plug-in's converters and through the host's own encoding alike.
TEST(EncodeCli, FilesLongerThanOneBlock) {
  constexpr std::size_t kFrames = (std::size_t{1} << 21) + 3;
  ScratchDir scratch;
  const std::vector<float> signal = edgeSignal(kFrames, 2);
  writeFloats(scratch.path("in.f32"), signal);
  for (const RoundTripCase& c : {kRoundTrips[3], kRoundTrips[4]}) {
    SCOPED_TRACE(c.name);
    const auto wav = scratch.path(std::string(c.name) + ".wav");
    ASSERT_EQ(varnhost("encode " + q(scratch.path("in.f32")) + " " + q(wav) +
                       " --rate 48000 --channels 2 "
                       "--sample-type " +
                       c.name)
                  .status,
              0);
    std::vector<float> expected(signal.size());
    for (std::size_t i = 0; i < signal.size(); ++i) expected[i] = std::clamp(signal[i], -1.0f, 1.0f);
    EXPECT_EQ(compareDecodings(expected, decodeWithVarnhost(wav, scratch.path("back.f32")), c.step), "");

    // The same type again copies the stored bytes, block after block.
    const auto copy = scratch.path(std::string(c.name) + "-copy.wav");
    ASSERT_EQ(varnhost("convert " + q(wav) + " " + q(copy)).status, 0);
    const RiffLayout original = readRiffLayout(wav);
    const RiffLayout copied = readRiffLayout(copy);
    ASSERT_EQ(copied.ids(), original.ids());
    EXPECT_TRUE(chunkPayload(copy, copied.withId("data")[0]) == chunkPayload(wav, original.withId("data")[0]));
  }
}

// A stream (standard input, a pipe named /dev/stdin, a FIFO in the test's folder) is read in blocks to its end: the
// samples are those of the same floats read from a file, over many blocks and a short last one. The stream is
// longer than what encode reads ahead (16 MiB), so the file starts with its length unknown and keeps room for
// RF64. A stream that ends inside a frame is refused like such a file.
TEST(EncodeCli, ReadsAStreamToItsEnd) {
  constexpr std::size_t kFrames = (std::size_t{1} << 21) + 5;
  ScratchDir scratch;
  const std::vector<float> signal = edgeSignal(kFrames, 2);
  writeFloats(scratch.path("in.f32"), signal);
  const auto fromFile = scratch.path("file.wav");
  ASSERT_EQ(varnhost("encode " + q(scratch.path("in.f32")) + " " + q(fromFile) +
                     " --rate 48000 --channels 2 "
                     "--sample-type s24")
                .status,
            0);
  const RiffLayout fileLayout = readRiffLayout(fromFile);
  const auto fifo = scratch.path("in.fifo");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  struct Case {
    const char* name;
    std::string command;  // {out}: the file to write
  };
  // clang-format off
  const Case cases[] = {
      {"standard input", "cat " + q(scratch.path("in.f32")) + " | " + varnhostCommand() + " encode - {out} "
                         "--rate 48000 --channels 2 --sample-type s24"},
      {"pipe", "cat " + q(scratch.path("in.f32")) + " | " + varnhostCommand() + " encode /dev/stdin {out} "
               "--rate 48000 --channels 2 --sample-type s24"},
      {"fifo", "cat " + q(scratch.path("in.f32")) + " >" + q(fifo) + " & " + varnhostCommand() + " encode " +
               q(fifo) + " {out} --rate 48000 --channels 2 --sample-type s24; status=$?; wait; exit $status"},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto out = scratch.path(std::string(c.name) + ".wav");
    std::string command = c.command;
    command.replace(command.find("{out}"), 5, q(out));
    const CommandResult run = runCommand(command);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find(std::to_string(kFrames) + " frames"), std::string::npos) << run.out;
    const RiffLayout layout = readRiffLayout(out);
    EXPECT_EQ(layout.withId("JUNK").size(), 1u);
    EXPECT_EQ(fileLayout.withId("JUNK").size(), 0u);
    ASSERT_EQ(layout.withId("data").size(), 1u);
    EXPECT_TRUE(chunkPayload(out, layout.withId("data")[0]) == chunkPayload(fromFile, fileLayout.withId("data")[0]));
  }

  // Six floats and two bytes: three frames and a piece of one.
  const CommandResult cut =
      runCommand("head -c 26 " + q(scratch.path("in.f32")) + " | " + varnhostCommand() + " encode /dev/stdin " +
                 q(scratch.path("cut.wav")) + " --rate 48000 --channels 2");
  EXPECT_EQ(cut.status, 1);
  EXPECT_NE(cut.err.find("not whole frames"), std::string::npos) << cut.err;
}

TEST(EncodeCli, SixChannelsInSpeakerOrderGetTheirMask) {
  ScratchDir scratch;
  writeFloats(scratch.path("in.f32"), edgeSignal(100, 6));
  const auto wav = scratch.path("out.wav");
  ASSERT_EQ(varnhost("encode " + q(scratch.path("in.f32")) + " " + q(wav) + " --rate 48000 --channels 6").status, 0);
  const RiffLayout layout = readRiffLayout(wav);
  ASSERT_EQ(layout.ids(), (std::vector<std::string>{"fmt ", "data"}));
  const std::vector<std::uint8_t> fmt = chunkPayload(wav, layout.chunks[0]);
  ASSERT_EQ(fmt.size(), 40u);
  EXPECT_EQ(littleEndianAt(fmt, 0, 2), 0xFFFEu);
  EXPECT_EQ(littleEndianAt(fmt, 20, 4), 0x3Fu);
}

// The sample data of a file: its data chunks' payloads in order.
std::vector<std::uint8_t> sampleData(const std::filesystem::path& wav) {
  std::vector<std::uint8_t> out;
  for (const RiffChunk& chunk : readRiffLayout(wav).withId("data")) {
    const std::vector<std::uint8_t> payload = chunkPayload(wav, chunk);
    out.insert(out.end(), payload.begin(), payload.end());
  }
  return out;
}

Bytes randomBytes(std::size_t count, unsigned seed) {
  std::mt19937 random(seed);
  Bytes bytes(count);
  for (std::uint8_t& b : bytes) b = static_cast<std::uint8_t>(random());
  return bytes;
}

struct StoredCopyCase {
  const char* name;
  Bytes fmt;
  std::size_t dataBytes;
  int sampleType;
};

// Stored bytes no host encoder would produce: full 16- and 24-bit noise, and 20-bit samples whose low four bits
// are not 0, which only a byte copy keeps.
// clang-format off
const StoredCopyCase kStoredCopies[] = {
    {"s16", fmtPayload(1, 2, kRate, 4, 16), 4 * 3001, 40},
    {"s24", fmtPayload(1, 2, kRate, 6, 24), 6 * 3001, 20},
    {"s20", fmtPayload(1, 2, kRate, 6, 20), 6 * 3001, 30},
};
// clang-format on

void PrintTo(const StoredCopyCase& c, std::ostream* out) { *out << c.name; }

class ConvertStoredCopy : public testing::TestWithParam<StoredCopyCase> {};

TEST_P(ConvertStoredCopy, SameTypeKeepsTheSampleDataByteForByte) {
  const StoredCopyCase& c = GetParam();
  ScratchDir scratch;
  const auto source = scratch.path("source.wav");
  const Bytes data = randomBytes(c.dataBytes, 11);
  WavBuilder().chunk("fmt ", c.fmt).chunk("data", data).write(source);
  ASSERT_EQ(fileInfo(source)["sampleType"], c.sampleType);

  for (const std::string& options : {std::string(), std::string("--sample-type ") + c.name}) {
    SCOPED_TRACE(options);
    const auto out = scratch.path("out.wav");
    const CommandResult run = varnhost("convert " + q(source) + " " + q(out) + " " + options);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(fileInfo(out)["sampleType"], c.sampleType);
    EXPECT_TRUE(sampleData(out) == data);
  }
}

INSTANTIATE_TEST_SUITE_P(HostCodedTypes, ConvertStoredCopy, testing::ValuesIn(kStoredCopies),
                         [](const auto& param) { return std::string(param.param.name); });

// Without --sample-type a file keeps its type, whatever the host's code for it would make of it (20-bit
// integer is reported with the 24-bit code).
TEST(ConvertCli, KeepsTheSourceTypeUnlessTold) {
  ScratchDir scratch;
  writeFloats(scratch.path("in.f32"), edgeSignal(500, 2));
  for (const RoundTripCase& c : kRoundTrips) {
    SCOPED_TRACE(c.name);
    const auto source = scratch.path(std::string(c.name) + ".wav");
    ASSERT_EQ(varnhost("encode " + q(scratch.path("in.f32")) + " " + q(source) +
                       " --rate 48000 --channels 2 "
                       "--sample-type " +
                       c.name)
                  .status,
              0);
    const auto out = scratch.path(std::string(c.name) + "-converted.wav");
    const CommandResult run = varnhost("convert " + q(source) + " " + q(out));
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(fileInfo(out)["sampleType"], c.sampleType);
    EXPECT_EQ(compareDecodings(decodeWithVarnhost(source, scratch.path("a.f32")),
                               decodeWithVarnhost(out, scratch.path("b.f32")), 0),
              "");
  }
}

TEST(ConvertCli, ToAnotherTypeAndLargeFileMode) {
  ScratchDir scratch;
  writeFloats(scratch.path("in.f32"), edgeSignal(800, 1));
  const auto source = scratch.path("source.wav");
  ASSERT_EQ(varnhost("encode " + q(scratch.path("in.f32")) + " " + q(source) +
                     " --rate 22050 --channels 1 --sample-type s24 --large-file chunks")
                .status,
            0);
  EXPECT_EQ(fileInfo(source)["channels"], 1);

  const auto out = scratch.path("out.wav");
  const CommandResult run = varnhost("convert " + q(source) + " " + q(out) + " --sample-type f32 --large-file rf64");
  ASSERT_EQ(run.status, 0) << run.err;
  const nlohmann::json info = fileInfo(out);
  EXPECT_EQ(info["sampleType"], 1);
  EXPECT_EQ(info["sampleRate"], 22050);
  EXPECT_EQ(info["frames"], 800);
  EXPECT_EQ(compareDecodings(decodeWithVarnhost(source, scratch.path("a.f32")),
                             decodeWithVarnhost(out, scratch.path("b.f32")), 0),
            "");
}

struct SpellingCase {
  const char* what;
  std::string output;  // within the scratch folder, naming the input one way or another
};

// A short mono file at d/NAME of the scratch folder, for convert to read.
std::filesystem::path encodedInFolderD(const ScratchDir& scratch, const std::string& name) {
  writeFloats(scratch.path("in.f32"), edgeSignal(100, 1));
  std::filesystem::create_directory(scratch.path("d"));
  const auto input = scratch.path("d") / name;
  EXPECT_EQ(varnhost("encode " + q(scratch.path("in.f32")) + " " + q(input) + " --rate 8000 --channels 1").status, 0);
  return input;
}

// Convert refuses to write over the file it reads, however the output names it.
// convert, decode and an extracted block alike: the output is opened (and emptied) before the input is read.
TEST(ConvertCli, RefusesToReplaceItsInputUnderAnyName) {
  ScratchDir scratch;
  const auto input = encodedInFolderD(scratch, "in.wav");
  std::filesystem::create_symlink("in.wav", scratch.path("d") / "link.wav");
  std::filesystem::create_hard_link(input, scratch.path("hard.wav"));
  const Bytes before = readFile(input);
  // clang-format off
  const SpellingCase cases[] = {
      {"another spelling of the path", "d/./../d/in.wav"},
      {"a symbolic link", "d/link.wav"},
      {"a hard link", "hard.wav"},
  };
  // clang-format on
  // The command before the input, and what follows the input before the output.
  const std::pair<const char*, const char*> commands[] = {
      {"convert ", " "}, {"decode ", " "}, {"blocks ", " --extract 0 "}};
  for (const auto& [command, beforeOutput] : commands) {
    for (const SpellingCase& c : cases) {
      const std::string line = command + q(input) + beforeOutput + q(scratch.dir() / c.output);
      const CommandResult run = varnhost(line);
      EXPECT_EQ(run.status, 2) << line << ": " << run.err;
      EXPECT_NE(run.err.find("would replace the input"), std::string::npos) << line << ": " << run.err;
      EXPECT_EQ(readFile(input), before) << line;
    }
  }
}

// Bytes that only look like a slash once misread as UTF-8 are part of a name of their own, not the input's.
TEST(ConvertCli, AnOverlongSlashIsNoSpellingOfTheInput) {
  ScratchDir scratch;
  const auto input = encodedInFolderD(scratch, "x.wav");
  const Bytes before = readFile(input);
  const auto inode = [](const std::filesystem::path& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? st.st_ino : 0;
  };
  const ino_t inputInode = inode(input);
  const auto output = scratch.path("d\xc0\xafx.wav");
  const CommandResult run = varnhost("convert " + q(input) + " " + q(output) + " --sample-type s24");
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(readFile(input), before);
  EXPECT_EQ(inode(input), inputInode);
  // info --json shows the name made printable, whatever its bytes.
  EXPECT_EQ(fileInfo(output)["sampleType"], 20);
}

TEST(ToneCli, DefaultsToThePluginsProposal) {
  ScratchDir scratch;
  const auto wav = scratch.path("tone.wav");
  const CommandResult run = varnhost("tone " + q(wav));
  ASSERT_EQ(run.status, 0) << run.err;
  const nlohmann::json info = fileInfo(wav);
  EXPECT_EQ(info["sampleType"], 40);
  EXPECT_EQ(info["channels"], 2);
  EXPECT_EQ(info["sampleRate"], 44100);
  EXPECT_EQ(info["frames"], 44100);
}

// Channel c sounds (c + 1) × 440 Hz at half scale: its zero crossings tell the frequency.
TEST(ToneCli, EachChannelHasItsOwnFrequency) {
  ScratchDir scratch;
  const auto wav = scratch.path("tone.wav");
  ASSERT_EQ(varnhost("tone " + q(wav) + " --seconds 0.5 --rate 8000 --channels 3 --sample-type f64").status, 0);
  EXPECT_EQ(fileInfo(wav)["sampleType"], 60);
  const std::vector<float> samples = decodeWithVarnhost(wav, scratch.path("tone.f32"));
  ASSERT_EQ(samples.size(), 4000u * 3);
  for (std::size_t c = 0; c < 3; ++c) {
    int crossings = 0;
    float peak = 0;
    for (std::size_t f = 1; f < 4000; ++f) {
      crossings += (samples[(f - 1) * 3 + c] < 0) != (samples[f * 3 + c] < 0);
      peak = std::max(peak, std::fabs(samples[f * 3 + c]));
    }
    EXPECT_NEAR(crossings, 440.0 * static_cast<double>(c + 1), 2) << "channel " << c;
    EXPECT_NEAR(peak, 0.5f, 0.01f) << "channel " << c;
  }
}

struct ExitCase {
  const char* what;
  std::string arguments;  // {in} and {out} stand for files of the scratch folder
  int status;
};

TEST(ExportCli, ExitCodes) {
  ScratchDir scratch;
  writeFloats(scratch.path("in.f32"), edgeSignal(10, 2));
  writeFloats(scratch.path("odd.f32"), edgeSignal(3, 1));
  writeFile(scratch.path("text.wav"), {'h', 'e', 'l', 'l', 'o'});
  std::filesystem::create_symlink("in.f32", scratch.path("link.f32"));
  const std::vector<std::uint8_t> input = readFile(scratch.path("in.f32"));
  ASSERT_EQ(
      varnhost("encode " + q(scratch.path("in.f32")) + " " + q(scratch.path("in.wav")) + " --rate 8000 --channels 2")
          .status,
      0);
  // clang-format off
  const ExitCase cases[] = {
      {"encode", "encode {in} {out} --rate 8000 --channels 2", 0},
      {"unknown sample type name", "encode {in} {out} --rate 8000 --channels 2 --sample-type s16le", 2},
      {"no rate", "encode {in} {out} --channels 2", 2},
      {"no channels", "encode {in} {out} --rate 8000", 2},
      {"labels for another channel count", "encode {in} {out} --rate 8000 --channels 2 --labels 100", 2},
      {"labels the host does not know", "encode {in} {out} --rate 8000 --channels 2 --labels 1,2", 2},
      {"a label past the ambisonic ones", "encode {in} {out} --rate 8000 --channels 2 --labels 100,138", 2},
      {"labels of speakers and no position", "encode {in} {out} --rate 8000 --channels 2 --labels 117,0", 0},
      {"encode onto its input", "encode {in} {in} --rate 8000 --channels 2", 2},
      {"encode onto its input through a link", "encode {in} {link} --rate 8000 --channels 2", 2},
      {"large-file mode unknown", "encode {in} {out} --rate 8000 --channels 2 --large-file huge", 2},
      {"sample type the plug-in refuses", "encode {in} {out} --rate 8000 --channels 2 --sample-type 99", 1},
      {"not whole frames", "encode {odd} {out} --rate 8000 --channels 2", 1},
      {"missing input", "encode {out}.none {out} --rate 8000 --channels 2", 1},
      {"output folder missing", "encode {in} {out}/none/x.wav --rate 8000 --channels 2", 1},
      {"convert", "convert {wav} {out} --sample-type s16", 0},
      {"convert onto itself", "convert {wav} {wav}", 2},
      {"convert a file the plug-in refuses", "convert {text} {out}", 1},
      {"convert unknown sample type", "convert {wav} {out} --sample-type nope", 2},
      {"tone", "tone {out} --seconds 0.01", 0},
      {"tone of negative length", "tone {out} --seconds -1", 2},
      {"tone refused", "tone {out} --seconds 0.01 --sample-type 4", 1},
  };
  // clang-format on
  for (const ExitCase& c : cases) {
    std::string arguments = c.arguments;
    for (const auto& [key, name] : {std::pair<std::string, std::string>{"{in}", "in.f32"},
                                    {"{wav}", "in.wav"},
                                    {"{out}", "out.wav"},
                                    {"{odd}", "odd.f32"},
                                    {"{text}", "text.wav"},
                                    {"{link}", "link.f32"}}) {
      for (std::size_t at; (at = arguments.find(key)) != std::string::npos;) {
        arguments.replace(at, key.size(), scratch.path(name).string());
      }
    }
    const CommandResult run = varnhost(arguments);
    EXPECT_EQ(run.status, c.status) << c.what << ": " << run.err;
  }
  EXPECT_EQ(readFile(scratch.path("in.f32")), input) << "an export refused as its own input left the input as it was";
}

}  // namespace
}  // namespace varntest
