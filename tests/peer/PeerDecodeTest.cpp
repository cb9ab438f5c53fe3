// Files that sox, FFmpeg and libsndfile write during the run decode through `varnhost decode` to the float
// samples the peer decodes them to itself: bit for bit wherever the peer's float convention is the host's and
// the plug-in's, within sox's rounding where it is not (tests/support/Peers.h says why). FFmpeg's decoding is
// exactly the convention for every type, so every file is held against it bit for bit as well. Files whose writer
// never filled in their sizes (streamed, or died first) read every sample, as the peers that repair them do.
#include <algorithm>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "Peers.h"
#include "TestFiles.h"
#include "WavBuilder.h"

namespace varntest {

namespace {

constexpr unsigned kRate = 48000;
constexpr std::size_t kFrames = 6000;

std::string q(const std::filesystem::path& path) { return shellQuote(path.string()); }

struct PeerDecodeCase {
  PeerFileRecipe recipe;
  double ownTolerance;  // against the peer's own decoding; 0: bit for bit
};

void PrintTo(const PeerDecodeCase& c, std::ostream* out) {
  *out << peerName(c.recipe.peer) << ' ' << encodingName(c.recipe.encoding) << ' ' << c.recipe.channels << " channels "
       << containerName(c.recipe.container);
}

std::string caseName(const testing::TestParamInfo<PeerDecodeCase>& info) {
  const PeerFileRecipe& recipe = info.param.recipe;
  return std::string(peerName(recipe.peer)) + "_" + encodingName(recipe.encoding) + "_" +
         std::to_string(recipe.channels) + "ch_" + containerName(recipe.container);
}

using P = Peer;
using E = PeerEncoding;
using C = PeerContainer;

const PeerDecodeCase kCases[] = {
    // sox: every encoding it writes as WAVE; more than two channels or more than 16 bits make it extensible.
    {{P::Sox, E::U8, 2, C::Riff}, 0},
    {{P::Sox, E::S16, 2, C::Riff}, 0},
    {{P::Sox, E::S24, 2, C::Riff}, 0},
    {{P::Sox, E::S32, 2, C::Riff}, kSoxWideTolerance},
    {{P::Sox, E::F32, 2, C::Riff}, kSoxWideTolerance},
    {{P::Sox, E::F64, 2, C::Riff}, kSoxWideTolerance},
    {{P::Sox, E::S16, 6, C::Riff}, 0},
    {{P::Sox, E::S24, 6, C::Riff}, 0},
    // FFmpeg: every PCM encoding, 64-bit integer included; extensible beyond 16 bits and beyond two channels.
    {{P::FFmpeg, E::U8, 2, C::Riff}, 0},
    {{P::FFmpeg, E::S16, 2, C::Riff}, 0},
    {{P::FFmpeg, E::S24, 2, C::Riff}, 0},
    {{P::FFmpeg, E::S32, 2, C::Riff}, 0},
    {{P::FFmpeg, E::S64, 2, C::Riff}, 0},
    {{P::FFmpeg, E::F32, 2, C::Riff}, 0},
    {{P::FFmpeg, E::F64, 2, C::Riff}, 0},
    {{P::FFmpeg, E::S16, 6, C::Riff}, 0},
    {{P::FFmpeg, E::F32, 6, C::Riff}, 0},
    {{P::FFmpeg, E::S16, 2, C::RF64}, 0},
    {{P::FFmpeg, E::S24, 6, C::RF64}, 0},
    {{P::FFmpeg, E::F64, 2, C::RF64}, 0},
    {{P::FFmpeg, E::S16, 2, C::Streamed}, 0},
    {{P::FFmpeg, E::S24, 6, C::Streamed}, 0},
    {{P::FFmpeg, E::F32, 2, C::Streamed}, 0},
    // libsndfile: plain format chunks for .wav, extensible for .wavex, RF64 for .rf64.
    {{P::Sndfile, E::U8, 2, C::Riff}, 0},
    {{P::Sndfile, E::S16, 2, C::Riff}, 0},
    {{P::Sndfile, E::S24, 2, C::Riff}, 0},
    {{P::Sndfile, E::S32, 2, C::Riff}, 0},
    {{P::Sndfile, E::F32, 2, C::Riff}, 0},
    {{P::Sndfile, E::F64, 2, C::Riff}, 0},
    {{P::Sndfile, E::S24, 6, C::Extensible}, 0},
    {{P::Sndfile, E::S32, 6, C::Extensible}, 0},
    {{P::Sndfile, E::S16, 2, C::RF64}, 0},
    {{P::Sndfile, E::F32, 2, C::RF64}, 0},
};

class PeerDecode : public testing::TestWithParam<PeerDecodeCase> {};

TEST_P(PeerDecode, DecodesToThePeersOwnFloats) {
  const PeerDecodeCase& c = GetParam();
  ScratchDir scratch;
  const auto wav = scratch.path("peer.wav");
  makeWithPeer(c.recipe, testSignal(kFrames, c.recipe.channels), kRate, scratch.dir(), wav);

  const std::vector<float> ours = decodeWithVarnhost(wav, scratch.path("varnhost.f32"));
  ASSERT_EQ(ours.size(), kFrames * c.recipe.channels);
  const std::vector<float> own = decodeWithPeer(c.recipe.peer, wav, scratch.path("peer.f32"));
  EXPECT_EQ(compareDecodings(own, ours, c.ownTolerance), "") << "against " << peerName(c.recipe.peer);
  if (c.recipe.peer != Peer::FFmpeg) {
    EXPECT_EQ(compareDecodings(decodeWithPeer(Peer::FFmpeg, wav, scratch.path("ffmpeg.f32")), ours, 0), "")
        << "against ffmpeg";
  }
  // The signal's extremes survive: a decoder that clipped or lost the sign would not reach −1.0.
  EXPECT_EQ(*std::min_element(ours.begin(), ours.end()), -1.0f);
}

INSTANTIATE_TEST_SUITE_P(EveryWrittenType, PeerDecode, testing::ValuesIn(kCases), caseName);

// What a writer that died before fixing its header leaves: the RIFF size and the data size as they were when
// the data began. The sizes are patched into a finished FFmpeg file.
void unfinishHeader(const std::filesystem::path& path, std::uint32_t riffSize) {
  std::vector<std::uint8_t> bytes = readFile(path);
  auto putLE32 = [&](std::size_t at, std::uint32_t value) {
    for (std::size_t i = 0; i < 4; ++i) bytes.at(at + i) = static_cast<std::uint8_t>(value >> (8 * i));
  };
  putLE32(4, riffSize);
  std::size_t at = 12;
  while (at + 8 <= bytes.size() && std::string(bytes.begin() + at, bytes.begin() + at + 4) != "data") {
    const std::size_t size =
        bytes[at + 4] | bytes[at + 5] << 8 | bytes[at + 6] << 16 | std::size_t{bytes[at + 7]} << 24;
    at += 8 + size + size % 2;
  }
  ASSERT_LE(at + 8, bytes.size()) << "no data chunk in " << path;
  putLE32(at + 4, 0);
  writeFile(path, bytes);
}

struct UnfinishedCase {
  const char* name;
  std::uint32_t riffSize;
  std::vector<Peer> peersThatRepair;
};

// FFmpeg reads every sample of such a file; libsndfile when the RIFF size is 8 ("a WAV file which wasn't closed
// properly"). We read them all too, the samples of the finished file.
TEST(PeerDecodeUnfinished, ReadsEverySampleAsTheRepairingPeersDo) {
  // clang-format off
  const std::vector<UnfinishedCase> cases = {
      {"RIFF size 0", 0, {Peer::FFmpeg}},
      {"RIFF size 8", 8, {Peer::FFmpeg, Peer::Sndfile}},
  };
  // clang-format on
  for (const UnfinishedCase& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDir scratch;
    const auto wav = scratch.path("unfinished.wav");
    makeWithPeer({Peer::FFmpeg, PeerEncoding::S16, 2, PeerContainer::Riff}, testSignal(kFrames, 2), kRate,
                 scratch.dir(), wav);
    const std::vector<float> finished = decodeWithPeer(Peer::FFmpeg, wav, scratch.path("finished.f32"));
    ASSERT_EQ(finished.size(), kFrames * 2);
    unfinishHeader(wav, c.riffSize);

    const std::vector<float> ours = decodeWithVarnhost(wav, scratch.path("varnhost.f32"));
    EXPECT_EQ(compareDecodings(finished, ours, 0), "") << "against the finished file";
    for (Peer peer : c.peersThatRepair) {
      EXPECT_EQ(compareDecodings(decodeWithPeer(peer, wav, scratch.path("peer.f32")), ours, 0), "")
          << "against " << peerName(peer);
    }
  }
}

// FFmpeg's RF64 written to a pipe cannot go back for its sizes: "ds64" says RIFF and data size 0, the data
// field 0xFFFFFFFF. FFmpeg and libsndfile read it as empty; we read the samples of the same stream written to
// a file.
TEST(PeerDecodeUnfinished, FFmpegsRF64ToAPipeReadsAsTheSameStreamWrittenToAFile) {
  ScratchDir scratch;
  const std::vector<double> signal = testSignal(kFrames, 2);
  writeRawF64(scratch.path("signal.f64"), signal);
  const auto piped = scratch.path("piped.wav");
  const CommandResult run = runCommand("ffmpeg -nostdin -v error -f f64le -ar " + std::to_string(kRate) + " -ac 2 -i " +
                                       shellQuote(scratch.path("signal.f64").string()) +
                                       " -c:a pcm_s16le -rf64 always -f wav pipe:1 > " + shellQuote(piped.string()));
  ASSERT_EQ(run.status, 0) << run.err;
  const auto file = scratch.path("file.wav");
  makeWithPeer({Peer::FFmpeg, PeerEncoding::S16, 2, PeerContainer::RF64}, signal, kRate, scratch.dir(), file);
  const std::vector<float> written = decodeWithPeer(Peer::FFmpeg, file, scratch.path("file.f32"));
  ASSERT_EQ(written.size(), kFrames * 2);

  EXPECT_EQ(compareDecodings(written, decodeWithVarnhost(piped, scratch.path("piped.f32")), 0), "");
  EXPECT_TRUE(decodeWithPeer(Peer::FFmpeg, piped, scratch.path("ffmpeg.f32")).empty()) << "FFmpeg reads it now";
}

// An RF64 recording killed while FFmpeg writes it (SIGKILL, from a FIFO it reads the signal from): its "ds64"
// sizes are still 0, and it reads the frames that reached the disk, those of the same stream written whole.
TEST(PeerDecodeUnfinished, AKilledRF64RecordingReadsTheFramesThatReachedTheDisk) {
  ScratchDir scratch;
  // Enough that FFmpeg writes some of it out (in blocks of 256 KiB) before it is killed.
  const std::vector<double> signal = testSignal(400000, 2);
  writeRawF64(scratch.path("signal.f64"), signal);
  const auto file = scratch.path("file.wav");
  makeWithPeer({Peer::FFmpeg, PeerEncoding::S16, 2, PeerContainer::RF64}, signal, kRate, scratch.dir(), file);
  const std::vector<float> whole = decodeWithPeer(Peer::FFmpeg, file, scratch.path("file.f32"));

  const auto fifo = scratch.path("signal.fifo");
  const auto killed = scratch.path("killed.wav");
  // Half the signal goes in, the FIFO stays open, and once the file has stopped growing (or after 30 s)
  // FFmpeg is killed.
  const std::string script =
      "mkfifo " + q(fifo) + " || exit 1; ffmpeg -nostdin -v error -probesize 32 -analyzeduration 0 -f f64le -ar " +
      std::to_string(kRate) + " -ac 2 -i " + q(fifo) + " -c:a pcm_s16le -rf64 always -y " + q(killed) +
      " & pid=$!; exec 3>" + q(fifo) + "; head -c " + std::to_string(signal.size() * 8 / 2) + " " +
      q(scratch.path("signal.f64")) + " >&3; last=-1; tries=0; while size=$(stat -c %s " + q(killed) +
      " 2>/dev/null || echo 0); [ $tries -lt 100 ] && { [ \"$size\" != \"$last\" ] || [ \"$size\" -lt 100000 ]; };"
      " do last=$size; tries=$((tries + 1)); sleep 0.3; done; kill -9 $pid; wait $pid; exec 3>&-; true";
  const CommandResult run = runCommand(script);
  ASSERT_EQ(run.status, 0) << run.err;
  const std::vector<float> ours = decodeWithVarnhost(killed, scratch.path("killed.f32"));
  ASSERT_GT(ours.size(), 100000u) << "too little reached the disk to tell";
  ASSERT_LT(ours.size(), whole.size());
  EXPECT_EQ(ours.size() % 2, 0u) << "whole frames";
  EXPECT_EQ(compareDecodings(
                std::vector<float>(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(ours.size())), ours, 0),
            "");
}

}  // namespace
}  // namespace varntest
