#pragma once
// The peers the tests hold the plug-in against — sox, FFmpeg and libsndfile's sndfile-convert — run as
// command-line tools: making files from a test signal and decoding files to raw 32-bit float. A missing tool
// fails the test loudly (requireTool); nothing here installs anything. Each helper throws std::runtime_error
// with the command and its standard error when a tool fails.
//
// How each peer is driven, and what its float decoding is:
// - sox reads the signal as raw f64 and writes with -D (no dither); it decodes with `-t f32`. sox carries every
//   sample as a 32-bit integer and makes a float of it by rounding onto a fixed grid of 2^-24 (ties up),
//   whatever the magnitude, so its float is exact for 8-, 16- and 24-bit files and within 2^-24 of the exact
//   float for 32-bit integer and float files (kSoxWideTolerance).
// - FFmpeg reads the signal as raw f64le and decodes with `-f f32le`. Its converters are the host's and the
//   plug-in's convention exactly: u8 (x − 128)/128, s16 x/2^15, s24 x/2^23, s32 (float)x · 2^−31,
//   s64 (float)x · 2^−63, f64 narrowed, f32 copied.
// - sndfile-convert cannot read raw input, so libsndfile converts a 32-bit integer AU file that the test
//   writes itself (big-endian, the simplest container it reads); integer to integer it truncates the low bits,
//   so a full-scale negative sample stays full scale. It decodes with `-float32` into a .raw file. That
//   program divides every sample by the file's peak when the peak reaches full scale; the test signal always
//   holds a full-scale negative sample, so the division is by exactly full scale and the result equals
//   libsndfile's own normalised float (x/2^15, x/2^23, …).
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace varntest {

enum class Peer { Sox, FFmpeg, Sndfile };

// The stored encodings the peers write.
enum class PeerEncoding { U8, S16, S24, S32, S64, F32, F64 };

// The container layout asked of the peer: plain RIFF (the peer picks plain or extensible itself), extensible
// (libsndfile's .wavex), RF64 (FFmpeg's -rf64 always, libsndfile's .rf64), or streamed (FFmpeg writing to a pipe,
// which cannot go back to fill in the sizes and leaves the RIFF and data sizes at 0xFFFFFFFF).
enum class PeerContainer { Riff, Extensible, RF64, Streamed };

const char* peerName(Peer peer);
const char* peerTool(Peer peer);
const char* encodingName(PeerEncoding encoding);
const char* containerName(PeerContainer container);

// sox's deviation from the exact float for 32-bit integer and float files: its rounding (up to 2^-25) on top
// of the exact float's own (up to 2^-25), and its float-to-integer step (2^-31).
inline constexpr double kSoxWideTolerance = 0x1p-24 + 0x1p-31;

// The test signal, interleaved, each channel offset in time so that no two are equal: blocks of a full-scale
// square (exactly +1.0 and −1.0), a sine at 0.9, uniform noise in [−1, 1] and tiny values of both signs.
std::vector<double> testSignal(std::size_t frames, unsigned channels);

void writeRawF64(const std::filesystem::path& path, const std::vector<double>& samples);
// A big-endian 32-bit integer AU file of the samples (rounded, clamped to the integer range).
void writeAuInt32(const std::filesystem::path& path, const std::vector<double>& samples, unsigned channels,
                  unsigned rate);
std::vector<float> readRawF32(const std::filesystem::path& path);

struct PeerFileRecipe {
  Peer peer;
  PeerEncoding encoding;
  unsigned channels;
  PeerContainer container;
};

// Writes `out` with the peer from the signal; `work` holds the peer's input. Asserts the tool is there.
void makeWithPeer(const PeerFileRecipe& recipe, const std::vector<double>& signal, unsigned rate,
                  const std::filesystem::path& work, const std::filesystem::path& out);

// Every sample of the file as interleaved float, as the peer decodes it; `raw` receives the peer's output.
std::vector<float> decodeWithPeer(Peer peer, const std::filesystem::path& file, const std::filesystem::path& raw);
// The same through `varnhost decode`.
std::vector<float> decodeWithVarnhost(const std::filesystem::path& file, const std::filesystem::path& raw);

// Compares two decodings: empty when they agree (bit for bit at tolerance 0, else within the tolerance); else
// the number of differing samples, the first of them and the largest difference.
std::string compareDecodings(const std::vector<float>& expected, const std::vector<float>& actual, double tolerance);

}  // namespace varntest
