// Files that sox, FFmpeg and libsndfile write during the run decode through `varnhost decode` to the float
// samples the peer decodes them to itself: bit for bit wherever the peer's float convention is the host's and
// the plug-in's, within sox's rounding where it is not (tests/support/Peers.h says why). FFmpeg's decoding is
// exactly the convention for every type, so every file is held against it bit for bit as well.
#include <algorithm>
#include <gtest/gtest.h>

#include "Peers.h"
#include "TestFiles.h"

namespace varntest {

namespace {

constexpr unsigned kRate = 48000;
constexpr std::size_t kFrames = 6000;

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
  return std::string(peerName(recipe.peer)) + "_" + encodingName(recipe.encoding) + "_" + std::to_string(recipe.channels) +
         "ch_" + containerName(recipe.container);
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

}  // namespace
}  // namespace varntest
