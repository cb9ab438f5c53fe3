// Files varnhost writes are read by sox, FFmpeg and libsndfile: their header tools (`sox --i`, `ffprobe`,
// `sndfile-info`) report the file's format without a warning, and each peer decodes the samples to what
// `varnhost decode` gives — for every sample type the peer reads, in the plain layout (stereo), the
// extensible one (six channels with their mask) and RF64 (beyond 4 GiB).
//
// Two notes the peers print are not about our files and are accepted, each only where it applies:
// - libsndfile notes "All non-PCM format files should have a 'fact' chunk." for every float or extensible
//   file without one. The writer lays out no "fact" chunk (the sample count is the data size over the block
//   align); libsndfile reads such files all the same.
// - sox 14.4 warns "wave header missing extended part of fmt chunk" for every extensible float file: after the
//   extensible part it reads the extension size a second time. The test shows that it says the same of
//   FFmpeg's own extensible float file.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "Peers.h"
#include "TestFiles.h"
#include "WavBuilder.h"

namespace varntest {

namespace {

constexpr unsigned kRate = 48000;
constexpr std::size_t kFrames = 6000;
const std::string kNoFactNote = "**** All non-PCM format files should have a 'fact' chunk.";
const std::string kSoxExtensibleFloatWarning = "sox WARN wav: wave header missing extended part of fmt chunk";

std::string q(const std::filesystem::path& path) { return shellQuote(path.string()); }

CommandResult runTool(const std::string& tool, const std::string& arguments) {
  requireTool(tool);
  return runCommand(tool + " " + arguments);
}

struct AcceptanceCase {
  const char* sampleType;  // varnhost's name
  unsigned channels;
  std::vector<Peer> peers;  // those that read the type
  bool isFloat;
  bool wide;  // 32 bits or more: sox rounds onto the float grid its own way
};

void PrintTo(const AcceptanceCase& c, std::ostream* out) { *out << c.sampleType << "_" << c.channels << "ch"; }

const std::vector<Peer> kAll{Peer::Sox, Peer::FFmpeg, Peer::Sndfile};
// sox 14.4 takes the 20 bits per sample of a 20-bit file in 3-byte containers for 2.5 bytes per sample, and
// 64-bit integer files are FFmpeg's alone.
const std::vector<Peer> kReadTwentyBits{Peer::FFmpeg, Peer::Sndfile};

// clang-format off
const AcceptanceCase kCases[] = {
    {"u8", 2, kAll, false, false},  {"s16", 2, kAll, false, false}, {"s20", 2, kReadTwentyBits, false, false},
    {"s24", 2, kAll, false, false}, {"s32", 2, kAll, false, true},  {"f32", 2, kAll, true, true},
    {"f64", 2, kAll, true, true},   {"s64", 2, {Peer::FFmpeg}, false, true},
    {"u8", 6, kAll, false, false},  {"s16", 6, kAll, false, false}, {"s20", 6, kReadTwentyBits, false, false},
    {"s24", 6, kAll, false, false}, {"s32", 6, kAll, false, true},  {"f32", 6, kAll, true, true},
    {"f64", 6, kAll, true, true},   {"s64", 6, {Peer::FFmpeg}, false, true},
};
// clang-format on

// The lines of a tool's report that complain, less the notes accepted for this file. Every line sox writes to
// standard error complains; of sndfile-info's log, those marked with "*" or saying "should" or "error".
std::string complaints(const std::string& text, bool everyLine, const std::vector<std::string>& accepted) {
  std::istringstream lines(text);
  std::string out;
  for (std::string line; std::getline(lines, line);) {
    const bool complains = everyLine || line.rfind('*', 0) == 0 || line.find("hould") != std::string::npos ||
                           line.find("rror") != std::string::npos;
    if (complains && std::find(accepted.begin(), accepted.end(), line) == accepted.end()) out += line + "\n";
  }
  return out;
}

std::string field(const std::string& text, const std::string& pattern) {
  std::smatch match;
  return std::regex_search(text, match, std::regex(pattern)) ? match[1].str() : "(missing)";
}

struct Expected {
  unsigned channels;
  std::uint64_t frames;
  bool noFact;
  bool extensibleFloat;
};

// Each header tool reads the format without complaint and with the right channels, rate and length.
void expectHeaderAccepted(Peer peer, const std::filesystem::path& wav, const Expected& e) {
  SCOPED_TRACE(peerName(peer));
  switch (peer) {
    case Peer::Sox: {
      const CommandResult run = runTool("sox", "--i " + q(wav));
      EXPECT_EQ(run.status, 0);
      EXPECT_EQ(complaints(run.err, true,
                           e.extensibleFloat ? std::vector{kSoxExtensibleFloatWarning} : std::vector<std::string>{}),
                "");
      EXPECT_EQ(field(run.out, R"(Channels\s*:\s*(\d+))"), std::to_string(e.channels));
      EXPECT_EQ(field(run.out, R"(Sample Rate\s*:\s*(\d+))"), std::to_string(kRate));
      EXPECT_EQ(field(run.out, R"(= (\d+) samples)"), std::to_string(e.frames));
      break;
    }
    case Peer::FFmpeg: {
      const CommandResult run = runTool("ffprobe",
                                        "-v warning -show_entries stream=channels,sample_rate,duration_ts "
                                        "-of default=noprint_wrappers=1 " +
                                            q(wav));
      EXPECT_EQ(run.status, 0);
      EXPECT_EQ(run.err, "");
      EXPECT_EQ(field(run.out, R"(channels=(\d+))"), std::to_string(e.channels));
      EXPECT_EQ(field(run.out, R"(sample_rate=(\d+))"), std::to_string(kRate));
      EXPECT_EQ(field(run.out, R"(duration_ts=(\d+))"), std::to_string(e.frames));
      break;
    }
    case Peer::Sndfile: {
      const CommandResult run = runTool("sndfile-info", q(wav));
      EXPECT_EQ(run.status, 0);
      EXPECT_EQ(complaints(run.out + run.err, false, e.noFact ? std::vector{kNoFactNote} : std::vector<std::string>{}),
                "")
          << run.out;
      EXPECT_EQ(field(run.out, R"(\nChannels\s*:\s*(\d+))"), std::to_string(e.channels));
      EXPECT_EQ(field(run.out, R"(\nFrames\s*:\s*(\d+))"), std::to_string(e.frames));
      break;
    }
  }
}

double decodeTolerance(Peer peer, bool wide) { return peer == Peer::Sox && wide ? kSoxWideTolerance : 0.0; }

std::vector<float> asFloats(const std::vector<double>& samples) { return {samples.begin(), samples.end()}; }

void writeFloatFile(const std::filesystem::path& path, const std::vector<float>& samples) {
  Bytes bytes(samples.size() * sizeof(float));
  std::memcpy(bytes.data(), samples.data(), bytes.size());
  writeFile(path, bytes);
}

Bytes readHead(const std::filesystem::path& path, std::size_t count) {
  std::ifstream in(path, std::ios::binary);
  Bytes bytes(count);
  in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(count));
  bytes.resize(static_cast<std::size_t>(in.gcount()));
  return bytes;
}

const Bytes kDataId = idBytes("data");

class PeerAcceptance : public testing::TestWithParam<AcceptanceCase> {};

TEST_P(PeerAcceptance, PeersReadOurFileAsWeDo) {
  const AcceptanceCase& c = GetParam();
  ScratchDir scratch;
  writeFloatFile(scratch.path("signal.f32"), asFloats(testSignal(kFrames, c.channels)));
  const auto wav = scratch.path("ours.wav");
  const CommandResult encode = runCommand(shellQuote(VARNHOST_PATH) + " encode " + q(scratch.path("signal.f32")) + " " +
                                          q(wav) + " --rate " + std::to_string(kRate) + " --channels " +
                                          std::to_string(c.channels) + " --sample-type " + c.sampleType);
  ASSERT_EQ(encode.status, 0) << encode.err;
  const bool extensible = c.channels > 2;
  const Expected expected{c.channels, kFrames, c.isFloat || extensible, c.isFloat && extensible};

  const std::vector<float> ours = decodeWithVarnhost(wav, scratch.path("ours.f32"));
  for (Peer peer : c.peers) {
    expectHeaderAccepted(peer, wav, expected);
    const std::vector<float> theirs = decodeWithPeer(peer, wav, scratch.path(std::string(peerName(peer)) + ".f32"));
    EXPECT_EQ(compareDecodings(ours, theirs, decodeTolerance(peer, c.wide)), "") << "decoded by " << peerName(peer);
  }
}

INSTANTIATE_TEST_SUITE_P(EveryTypeThePeersRead, PeerAcceptance, testing::ValuesIn(kCases), [](const auto& param) {
  return std::string(param.param.sampleType) + "_" + std::to_string(param.param.channels) + "ch";
});

// The sox warning accepted above is sox's own: it gives it for FFmpeg's extensible float file too.
TEST(PeerAcceptanceNotes, SoxWarnsOfEveryExtensibleFloatFile) {
  ScratchDir scratch;
  const auto wav = scratch.path("ffmpeg.wav");
  makeWithPeer({Peer::FFmpeg, PeerEncoding::F32, 6, PeerContainer::Riff}, testSignal(100, 6), kRate, scratch.dir(),
               wav);
  const CommandResult run = runTool("sox", "--i " + q(wav));
  EXPECT_NE(run.err.find(kSoxExtensibleFloatWarning), std::string::npos) << run.err;
}

// RF64: a mono 16-bit file just beyond 4 GiB, made by converting a sparse legacy file of two "data" chunks
// whose first frames hold the test signal and whose rest is silence. The header tools read the whole file
// (sox --i reads through the sample data beyond its first GiB, which takes it half a minute); the peers
// decode the first frames from a copy of the file's head (decoding 4 GiB of silence proves nothing more).
TEST(PeerAcceptanceRF64, PeersReadOurRF64File) {
  constexpr std::uint64_t kChunk = (std::uint64_t{2} << 30) + (std::uint64_t{1} << 20);
  constexpr std::size_t kSignalFrames = 6000;
  ScratchDir scratch;
  const auto legacy = scratch.path("legacy.wav");
  const std::vector<double> signal = testSignal(kSignalFrames, 1);
  Bytes head;
  for (double x : signal) {
    const Bytes sample = le16(static_cast<std::uint16_t>(
        static_cast<std::int16_t>(std::clamp(std::nearbyint(x * 32768.0), -32768.0, 32767.0))));
    head.insert(head.end(), sample.begin(), sample.end());
  }
  WavBuilder builder;
  builder.riffSize(0xFFFFFFFF).chunk("fmt ", fmtPayload(1, 1, kRate, 2, 16));
  const std::uint64_t first = builder.size();
  builder.raw(concat({idBytes("data"), le32(static_cast<std::uint32_t>(kChunk))})).raw(head);
  builder.write(legacy);
  writeAt(legacy, first + 8 + kChunk, concat({idBytes("data"), le32(static_cast<std::uint32_t>(kChunk))}));
  setFileLength(legacy, first + 16 + 2 * kChunk);

  const auto wav = scratch.path("ours.wav");
  const CommandResult convert =
      runCommand(shellQuote(VARNHOST_PATH) + " convert " + q(legacy) + " " + q(wav) + " --large-file rf64");
  ASSERT_EQ(convert.status, 0) << convert.err;
  const Expected expected{1, 2 * kChunk / 2, false, false};
  for (Peer peer : kAll) expectHeaderAccepted(peer, wav, expected);

  // The head: the header and the signal's frames, as a file of its own.
  const Bytes header = readHead(wav, 4096);
  const auto dataAt = std::search(header.begin(), header.end(), kDataId.begin(), kDataId.end());
  ASSERT_NE(dataAt, header.end());
  const auto headFile = scratch.path("head.wav");
  std::filesystem::copy_file(wav, headFile);
  std::filesystem::resize_file(headFile, static_cast<std::uint64_t>(dataAt - header.begin()) + 8 + kSignalFrames * 2);
  const std::vector<float> ours = decodeWithVarnhost(headFile, scratch.path("ours.f32"));
  ASSERT_EQ(ours.size(), kSignalFrames);
  for (Peer peer : kAll) {
    const std::vector<float> theirs =
        decodeWithPeer(peer, headFile, scratch.path(std::string(peerName(peer)) + ".f32"));
    EXPECT_EQ(compareDecodings(ours, theirs, 0), "") << "decoded by " << peerName(peer);
  }
}

// What a header tool says of a file, with the addresses FFmpeg prints taken out, so that two files can be told
// apart by their complaints alone.
std::string toolReport(Peer peer, const std::filesystem::path& wav) {
  CommandResult run;
  std::string complained;
  switch (peer) {
    case Peer::Sox:
      run = runTool("sox", "--i " + q(wav));
      complained = complaints(run.err, true, {});
      break;
    case Peer::FFmpeg:
      run = runTool("ffprobe", "-v warning " + q(wav));
      complained = std::regex_replace(run.err, std::regex("0x[0-9a-f]+"), "0x");
      break;
    case Peer::Sndfile:
      run = runTool("sndfile-info", q(wav));
      complained = complaints(run.out + run.err, false, {});
      break;
  }
  return "exit " + std::to_string(run.status) + "\n" + complained;
}

// An export of no samples has an empty data chunk, which every peer opens. The notes they print are the ones
// they print for an empty file of sox's own ("psf_fread returned short count", "Cannot check for SPDIF").
TEST(PeerAcceptanceEdges, AnExportOfNoSamplesOpensAsEmpty) {
  ScratchDir scratch;
  writeFile(scratch.path("nothing.f32"), {});
  const auto ours = scratch.path("ours.wav");
  const CommandResult encode = runCommand(shellQuote(VARNHOST_PATH) + " encode " + q(scratch.path("nothing.f32")) +
                                          " " + q(ours) + " --rate 48000 --channels 2 --sample-type s16");
  ASSERT_EQ(encode.status, 0) << encode.err;
  const auto theirs = scratch.path("sox.wav");
  const CommandResult sox = runTool("sox", "-n -r 48000 -c 2 -b 16 " + q(theirs) + " trim 0 0");
  ASSERT_EQ(sox.status, 0) << sox.err;
  for (Peer peer : kAll) {
    SCOPED_TRACE(peerName(peer));
    const std::string report = toolReport(peer, ours);
    EXPECT_EQ(report.rfind("exit 0\n", 0), 0u) << report;
    EXPECT_EQ(report, toolReport(peer, theirs));
  }
  const CommandResult info = runTool("sndfile-info", q(ours));
  EXPECT_EQ(field(info.out, R"(\nFrames\s*:\s*(\d+))"), "0");
  EXPECT_EQ(field(info.out, R"(\nChannels\s*:\s*(\d+))"), "2");
}

// A file whose data stays below 4 GiB but whose metadata after it takes the file past 4 GiB becomes RF64;
// libsndfile then wants the data chunk's own size field to defer to "ds64" too. sox is left out: it would
// read the 4 GiB through (PeersReadOurRF64File shows it reads our RF64 files).
TEST(PeerAcceptanceEdges, AFilePushedPast4GiBByItsMetadataIsReadWithoutComplaint) {
  constexpr std::uint64_t kData = (std::uint64_t{4} << 30) - 1024;
  constexpr std::uint32_t kTrailing = 4096;
  ScratchDir scratch;
  const auto source = scratch.path("source.wav");
  WavBuilder builder;
  builder.riffSize(0xFFFFFFFF).chunk("fmt ", fmtPayload(1, 1, kRate, 2, 16));
  const std::uint64_t dataAt = builder.size();
  builder.raw(concat({idBytes("data"), le32(static_cast<std::uint32_t>(kData))})).raw(filled(2000, 0x10));
  builder.write(source);
  writeAt(source, dataAt + 8 + kData, concat({idBytes("PAD "), le32(kTrailing)}));
  setFileLength(source, dataAt + 16 + kData + kTrailing);

  const auto wav = scratch.path("ours.wav");
  const CommandResult convert =
      runCommand(shellQuote(VARNHOST_PATH) + " convert " + q(source) + " " + q(wav) + " --large-file rf64");
  ASSERT_EQ(convert.status, 0) << convert.err;
  ASSERT_EQ(readHead(wav, 4), idBytes("RF64"));
  const Expected expected{1, kData / 2, false, false};
  expectHeaderAccepted(Peer::Sndfile, wav, expected);
  expectHeaderAccepted(Peer::FFmpeg, wav, expected);
}

// A file left by an export killed while it wrote a metadata chunk after the samples: the data chunk has its
// true size, the chunk being written is "JUNK" of unknown length, the RIFF size is unknown. Every peer reads
// the samples as varnhost does and takes the padding for what it is.
TEST(PeerAcceptanceEdges, AFileKilledWhileItsTrailingChunkWasWrittenReadsItsSamples) {
  ScratchDir scratch;
  Bytes samples(4 * kFrames);
  for (std::size_t i = 0; i < samples.size(); ++i) samples[i] = static_cast<std::uint8_t>(i * 29 + i / 512);
  // A full-scale sample: sndfile-convert scales a signal below full scale up to it.
  samples[0] = 0x00;
  samples[1] = 0x80;
  const auto wav = scratch.path("killed.wav");
  WavBuilder()
      .riffSize(0xFFFFFFFF)
      .chunk("fmt ", fmtPayloadWithExtra(1, 2, kRate, 4, 16, {}))
      .chunk("data", samples)
      .raw(concat({idBytes("JUNK"), le32(0xFFFFFFFF), filled(std::size_t{1} << 20, 'x')}))
      .write(wav);
  const std::vector<float> ours = decodeWithVarnhost(wav, scratch.path("ours.f32"));
  ASSERT_EQ(ours.size(), 2 * kFrames);
  for (Peer peer : kAll) {
    SCOPED_TRACE(peerName(peer));
    const std::vector<float> theirs = decodeWithPeer(peer, wav, scratch.path(std::string(peerName(peer)) + ".f32"));
    EXPECT_EQ(compareDecodings(ours, theirs, 0.0), "");
  }
}

}  // namespace
}  // namespace varntest
