/*
 * Runs other audio tools as shell commands to make WAVE files and to decode them, and compares the
 * resulting floats. makeWithPeer writes the signal in a form the chosen tool can read, then has
 * the tool convert it; the small tables above it turn an encoding or container into options and
 * throw for what a tool can't write. Both decoders leave raw floats in a file that readRawF32
 * loads for compareDecodings. Inputs have fixed names in the work folder, so calls running at the
 * same time need separate folders.
 */
#include "Peers.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <stdexcept>

#include "TestFiles.h"

namespace varntest {

namespace {

// Quoted because commands are passed as one string, where a blank in a path would split it into
// two arguments.
std::string q(const std::filesystem::path& path) { return shellQuote(path.string()); }

// Throws on a non-zero exit status, so callers can go straight on to the output file.
void run(const std::string& command) {
  const CommandResult result = runCommand(command);
  if (result.status != 0) {
    throw std::runtime_error("`" + command + "` exited with " + std::to_string(result.status) + ": " + result.err);
  }
}

// A fatal GoogleTest failure only returns from the function that raises it, so the throw is what
// stops the caller.
void requirePeer(Peer peer) {
  requireTool(peerTool(peer));
  if (::testing::Test::HasFatalFailure()) throw std::runtime_error(std::string("missing tool ") + peerTool(peer));
}

// sox's -e and -b for an encoding.
std::string soxEncoding(PeerEncoding encoding) {
  // Without a default label a compiler can warn about an encoding missing here; S64 leaves the
  // switch to reach the throw.
  switch (encoding) {
    case PeerEncoding::U8: return "-e unsigned-integer -b 8";
    case PeerEncoding::S16: return "-e signed-integer -b 16";
    case PeerEncoding::S24: return "-e signed-integer -b 24";
    case PeerEncoding::S32: return "-e signed-integer -b 32";
    case PeerEncoding::F32: return "-e floating-point -b 32";
    case PeerEncoding::F64: return "-e floating-point -b 64";
    case PeerEncoding::S64: break;
  }
  throw std::invalid_argument("sox writes no 64-bit integer WAVE files");
}

std::string ffmpegCodec(PeerEncoding encoding) {
  switch (encoding) {
    case PeerEncoding::U8: return "pcm_u8";
    case PeerEncoding::S16: return "pcm_s16le";
    case PeerEncoding::S24: return "pcm_s24le";
    case PeerEncoding::S32: return "pcm_s32le";
    case PeerEncoding::S64: return "pcm_s64le";
    case PeerEncoding::F32: return "pcm_f32le";
    case PeerEncoding::F64: return "pcm_f64le";
  }
  throw std::invalid_argument("unknown encoding");
}

std::string sndfileEncoding(PeerEncoding encoding) {
  switch (encoding) {
    case PeerEncoding::U8: return "-pcmu8";
    case PeerEncoding::S16: return "-pcm16";
    case PeerEncoding::S24: return "-pcm24";
    case PeerEncoding::S32: return "-pcm32";
    case PeerEncoding::F32: return "-float32";
    case PeerEncoding::F64: return "-float64";
    case PeerEncoding::S64: break;
  }
  throw std::invalid_argument("libsndfile writes no 64-bit integer WAVE files");
}

// libsndfile picks the container by the name's extension; the file is renamed to `out` afterwards.
const char* sndfileExtension(PeerContainer container) {
  switch (container) {
    case PeerContainer::Riff: return ".wav";
    case PeerContainer::Extensible: return ".wavex";
    case PeerContainer::RF64: return ".rf64";
    case PeerContainer::Streamed: break;
  }
  throw std::invalid_argument("sndfile-convert writes no streamed WAVE files");
}

// Highest byte first: 24 becomes 00 00 00 18 in hex.
void putBigEndian32(std::string& out, std::uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<char>((value >> shift) & 0xFF));
}

// Scales by 2^31 and clamps while still in double, since casting an out-of-range double is
// undefined. 1.0 scales to 2147483648 and is cut to 2147483647, while -1.0 gives -2147483648
// exactly.
std::int32_t toInt32(double x) {
  const double scaled = std::nearbyint(x * 2147483648.0);
  if (scaled >= 2147483647.0) return 2147483647;
  if (scaled <= -2147483648.0) return -2147483647 - 1;
  return static_cast<std::int32_t>(scaled);
}

}  // namespace

const char* peerName(Peer peer) {
  switch (peer) {
    case Peer::Sox: return "sox";
    case Peer::FFmpeg: return "ffmpeg";
    case Peer::Sndfile: return "libsndfile";
  }
  return "?";
}

// The program to run, which differs from peerName only for libsndfile.
const char* peerTool(Peer peer) {
  switch (peer) {
    case Peer::Sox: return "sox";
    case Peer::FFmpeg: return "ffmpeg";
    case Peer::Sndfile: return "sndfile-convert";
  }
  return "?";
}

const char* encodingName(PeerEncoding encoding) {
  switch (encoding) {
    case PeerEncoding::U8: return "u8";
    case PeerEncoding::S16: return "s16";
    case PeerEncoding::S24: return "s24";
    case PeerEncoding::S32: return "s32";
    case PeerEncoding::S64: return "s64";
    case PeerEncoding::F32: return "f32";
    case PeerEncoding::F64: return "f64";
  }
  return "?";
}

const char* containerName(PeerContainer container) {
  switch (container) {
    case PeerContainer::Riff: return "riff";
    case PeerContainer::Extensible: return "extensible";
    case PeerContainer::RF64: return "rf64";
    case PeerContainer::Streamed: return "streamed";
  }
  return "?";
}

// Cycles through four kinds of signal, 64 frames each, so the pattern of kinds repeats every 256
// frames. Channel c runs 17 frames ahead of the one before: channel 0 starts its sine at frame 64,
// channel 1 at frame 47.
std::vector<double> testSignal(std::size_t frames, unsigned channels) {
  constexpr std::size_t kBlock = 64;
  std::vector<double> samples(frames * channels);
  // A fixed start makes the noise the same on every run. It must not be 0, because the shifts and
  // XORs below would then give 0 for ever.
  std::uint64_t noise = 0x9E3779B97F4A7C15u;
  for (std::size_t f = 0; f < frames; ++f) {
    for (unsigned c = 0; c < channels; ++c) {
      const std::size_t t = f + c * 17;
      noise ^= noise << 13;
      noise ^= noise >> 7;
      noise ^= noise << 17;
      double x = 0.0;
      switch ((t / kBlock) % 4) {
        // Eight frames high, eight low. A mono signal therefore needs at least nine frames to hold
        // a full-scale negative sample.
        case 0: x = (t / 8) % 2 == 0 ? 1.0 : -1.0; break;
        case 1: x = 0.9 * std::sin(static_cast<double>(t) * 0.07 + c); break;
        // The shift leaves 53 bits, which a double holds exactly; times 2^-52 they span 0 to just
        // under 2, and less 1 they span -1 to just under 1.
        case 2: x = static_cast<double>(noise >> 11) * 0x1p-52 - 1.0; break;
        // From 1 to 7 times 2^-21, with the sign changing each frame. That is below half a 16-bit
        // step, but at least four 24-bit steps.
        default: x = (t % 2 == 0 ? 1.0 : -1.0) * static_cast<double>(t % 7 + 1) * 0x1p-21; break;
      }
      samples[f * channels + c] = x;
    }
  }
  return samples;
}

void writeRawF64(const std::filesystem::path& path, const std::vector<double>& samples) {
  static_assert(std::endian::native == std::endian::little, "the peers are given little-endian raw input");
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(samples.data()), static_cast<std::streamsize>(samples.size() * 8));
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

void writeAuInt32(const std::filesystem::path& path, const std::vector<double>& samples, unsigned channels,
                  unsigned rate) {
  // The data starts after six fields of four bytes: the tag, this offset, the data size, the
  // encoding, the rate and the channel count.
  constexpr std::uint32_t kHeaderSize = 24;
  constexpr std::uint32_t kLinear32 = 5;
  std::string bytes = ".snd";
  putBigEndian32(bytes, kHeaderSize);
  // The size is in bytes: 1000 stereo frames are 2000 samples and give 8000. It has to fit in 32
  // bits.
  putBigEndian32(bytes, static_cast<std::uint32_t>(samples.size() * 4));
  putBigEndian32(bytes, kLinear32);
  putBigEndian32(bytes, rate);
  putBigEndian32(bytes, channels);
  for (double x : samples) putBigEndian32(bytes, static_cast<std::uint32_t>(toInt32(x)));
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

std::vector<float> readRawF32(const std::filesystem::path& path) {
  const std::vector<std::uint8_t> bytes = readFile(path);
  // A remainder means the decoder's output was cut short or is not raw float.
  if (bytes.size() % sizeof(float) != 0) {
    throw std::runtime_error(path.string() + " holds " + std::to_string(bytes.size()) + " bytes, not whole floats");
  }
  std::vector<float> samples(bytes.size() / sizeof(float));
  // An empty vector's data() may be null, which memcpy does not allow even for 0 bytes.
  if (!bytes.empty()) std::memcpy(samples.data(), bytes.data(), bytes.size());
  return samples;
}

// The signal is interleaved and must hold whole frames for recipe.channels. Containers that a peer
// can't be asked for end in std::invalid_argument.
void makeWithPeer(const PeerFileRecipe& recipe, const std::vector<double>& signal, unsigned rate,
                  const std::filesystem::path& work, const std::filesystem::path& out) {
  requirePeer(recipe.peer);
  const std::string channels = std::to_string(recipe.channels);
  const std::string sampleRate = std::to_string(rate);
  switch (recipe.peer) {
    case Peer::Sox: {
      if (recipe.container != PeerContainer::Riff) throw std::invalid_argument("sox writes plain RIFF only");
      const std::filesystem::path input = work / "signal.f64";
      writeRawF64(input, signal);
      // `-t wav` sets the output format whatever extension `out` has.
      run("sox -D -t f64 -r " + sampleRate + " -c " + channels + " " + q(input) + " " + soxEncoding(recipe.encoding) +
          " -t wav " + q(out));
      return;
    }
    case Peer::FFmpeg: {
      if (recipe.container == PeerContainer::Extensible) throw std::invalid_argument("ffmpeg picks extensible itself");
      const std::filesystem::path input = work / "signal.f64";
      writeRawF64(input, signal);
      const bool streamed = recipe.container == PeerContainer::Streamed;
      // `-nostdin` keeps ffmpeg off the test's own input, `-y` lets it replace an existing file,
      // and `-v error` limits standard error to what run() should quote. When streaming, the shell
      // writes `out` from the pipe.
      run("ffmpeg -nostdin -v error -y -f f64le -ar " + sampleRate + " -ac " + channels + " -i " + q(input) + " -c:a " +
          ffmpegCodec(recipe.encoding) + (recipe.container == PeerContainer::RF64 ? " -rf64 always" : "") + " -f wav " +
          (streamed ? "pipe:1 > " : "") + q(out));
      return;
    }
    case Peer::Sndfile: {
      const std::filesystem::path input = work / "signal.au";
      writeAuInt32(input, signal, recipe.channels, rate);
      const std::filesystem::path named = work / (std::string("sndfile-out") + sndfileExtension(recipe.container));
      run("sndfile-convert " + sndfileEncoding(recipe.encoding) + " " + q(input) + " " + q(named));
      // A rename can't cross file systems, so `work` and `out` must be on the same one.
      std::filesystem::rename(named, out);
      return;
    }
  }
}

// Each command asks for little-endian floats without a header, the form that readRawF32 expects.
std::vector<float> decodeWithPeer(Peer peer, const std::filesystem::path& file, const std::filesystem::path& raw) {
  requirePeer(peer);
  switch (peer) {
    case Peer::Sox: run("sox " + q(file) + " -t f32 -L " + q(raw)); break;
    case Peer::FFmpeg: run("ffmpeg -nostdin -v error -y -i " + q(file) + " -f f32le " + q(raw)); break;
    case Peer::Sndfile: {
      // The output's name must end in .raw for sndfile-convert to write it headerless.
      const std::filesystem::path named = raw.string() + ".raw";
      run("sndfile-convert -float32 -endian=little " + q(file) + " " + q(named));
      std::filesystem::rename(named, raw);
      break;
    }
  }
  return readRawF32(raw);
}

// Follows the same route as decodeWithPeer, through a separate program and a raw file, so both
// results can be compared directly.
std::vector<float> decodeWithVarnhost(const std::filesystem::path& file, const std::filesystem::path& raw) {
  run(shellQuote(VARNHOST_PATH) + " decode " + q(file) + " " + q(raw));
  return readRawF32(raw);
}

std::string compareDecodings(const std::vector<float>& expected, const std::vector<float>& actual, double tolerance) {
  if (expected.size() != actual.size()) {
    return "sample counts differ: " + std::to_string(expected.size()) + " expected, " + std::to_string(actual.size()) +
           " decoded";
  }
  std::size_t differing = 0;
  std::size_t first = 0;
  double largest = 0.0;
  for (std::size_t i = 0; i < expected.size(); ++i) {
    // Comparing bits tells +0 from -0 and takes identical NaNs as equal. With a tolerance, a NaN
    // on either side always counts as a difference.
    const bool same = tolerance == 0.0
                          ? std::bit_cast<std::uint32_t>(expected[i]) == std::bit_cast<std::uint32_t>(actual[i])
                          : std::fabs(static_cast<double>(expected[i]) - actual[i]) <= tolerance;
    if (same) continue;
    // Only the first difference finds the counter at 0. The index counts interleaved samples: in
    // stereo, sample 5 is frame 2 of the second channel.
    if (differing++ == 0) first = i;
    // A NaN difference leaves the maximum as it was, since comparing with it is false.
    largest = std::max(largest, std::fabs(static_cast<double>(expected[i]) - actual[i]));
  }
  if (differing == 0) return "";
  std::ostringstream text;
  // Nine significant digits are enough to tell any two floats apart.
  text.precision(9);
  text << differing << " of " << expected.size() << " samples differ; the first is sample " << first << " ("
       << expected[first] << " expected, " << actual[first] << " decoded); the largest difference is " << largest;
  return text.str();
}

}  // namespace varntest
