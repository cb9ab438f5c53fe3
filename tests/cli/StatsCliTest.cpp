// varnhost stats against its peers on the same files: the levels against `sox stats`, the EBU R128 loudness
// and true peak against FFmpeg's ebur128 filter and against one pass of libebur128 itself over the samples
// (stats cuts a file into parts that it measures side by side: together they must give one pass's values);
// and the counts sox does not give (samples beyond full scale) on a float file whose samples the test sets.
#include <ebur128.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <map>
#include <memory>
#include <numbers>
#include <random>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "ExportFiles.h"
#include "TestFiles.h"

namespace varntest {

namespace {

nlohmann::json statsOf(const std::filesystem::path& path, const std::string& options = "") {
  const CommandResult run = varnhost("stats --json " + options + q(path));
  EXPECT_EQ(run.status, 0) << run.err;
  return nlohmann::json::parse(run.out);
}

void make(const std::string& command) {
  const CommandResult run = runCommand(command);
  ASSERT_EQ(run.status, 0) << command << '\n' << run.err;
}

// `sox FILE -n stats`: each row's values, the overall column first.
std::map<std::string, std::vector<double>> soxStats(const std::filesystem::path& path) {
  const CommandResult run = runCommand("sox " + q(path) + " -n stats");
  EXPECT_EQ(run.status, 0) << run.err;
  std::map<std::string, std::vector<double>> rows;
  std::istringstream lines(run.err);  // sox prints its stats on standard error
  for (std::string line; std::getline(lines, line);) {
    if (line.size() < 10) continue;
    std::istringstream values(line.substr(10));
    std::vector<double>& row = rows[line.substr(0, 10)];
    for (double v; values >> v;) row.push_back(v);
  }
  return rows;
}

// FFmpeg's ebur128 summary: I (LUFS), LRA (LU) and the true peak (dBFS as it labels it), the first of each
// after "Summary:".
std::map<std::string, double> ffmpegLoudness(const std::filesystem::path& path) {
  const CommandResult run = runCommand("ffmpeg -nostdin -nostats -hide_banner -i " + q(path) +
                                       " -filter_complex ebur128=peak=true -f null -");
  EXPECT_EQ(run.status, 0) << run.err;
  const std::string summary = run.err.substr(run.err.rfind("Summary:"));  // on standard error
  std::map<std::string, double> out;
  for (const char* key : {"I", "LRA", "Peak"}) {
    std::smatch m;
    EXPECT_TRUE(std::regex_search(summary, m, std::regex(std::string("\\s") + key + R"(:\s+(-?[0-9.]+))"))) << summary;
    out[key] = std::stod(m[1]);
  }
  return out;
}

TEST(Stats, LevelsAgreeWithSoxStatsOverallAndPerChannel) {
  requireTool("sox");
  ScratchDir scratch;
  const auto path = scratch.path("s.wav");
  // Two channels at different levels, with a DC offset, in 16 and in 24 bits.
  for (const char* bits : {"16", "24"}) {
    SCOPED_TRACE(bits);
    make("sox -n -r 48000 -c 2 -b " + std::string(bits) + ' ' + q(path) +
         " synth 2 sine 440 sine 1000 remix 1v0.5 2v0.9 dcshift 0.03");
    const nlohmann::json stats = statsOf(path);
    const auto sox = soxStats(path);
    std::vector<nlohmann::json> columns{stats["overall"]};
    for (const nlohmann::json& channel : stats["perChannel"]) columns.push_back(channel);
    ASSERT_EQ(columns.size(), 3u);
    for (std::size_t i = 0; i < columns.size(); ++i) {
      SCOPED_TRACE(i);
      // sox prints six decimals of the levels and two of the decibels.
      EXPECT_NEAR(columns[i]["dcOffset"].get<double>(), sox.at("DC offset ")[i], 2e-6);
      EXPECT_NEAR(columns[i]["min"].get<double>(), sox.at("Min level ")[i], 2e-6);
      EXPECT_NEAR(columns[i]["max"].get<double>(), sox.at("Max level ")[i], 2e-6);
      EXPECT_NEAR(columns[i]["peakDbfs"].get<double>(), sox.at("Pk lev dB ")[i], 0.006);
      EXPECT_NEAR(columns[i]["rmsDbfs"].get<double>(), sox.at("RMS lev dB")[i], 0.006);
    }
  }
}

TEST(Stats, LoudnessAndTruePeakAgreeWithFfmpegsEbur128) {
  requireTool("sox");
  requireTool("ffmpeg");
  ScratchDir scratch;
  // Louder then quieter pink noise (-R: the same noise every run): a loudness range of about 12 LU.
  make("sox -R -n -r 48000 -c 2 " + q(scratch.path("a.wav")) + " synth 8 pinknoise gain -20");
  make("sox -R -n -r 48000 -c 2 " + q(scratch.path("b.wav")) + " synth 8 pinknoise gain -32");
  const auto noise = scratch.path("c.wav");
  make("sox " + q(scratch.path("a.wav")) + ' ' + q(scratch.path("b.wav")) + ' ' + q(noise));
  const nlohmann::json overall = statsOf(noise)["overall"];
  const auto ffmpeg = ffmpegLoudness(noise);
  // FFmpeg prints one decimal.
  EXPECT_NEAR(overall["integratedLufs"].get<double>(), ffmpeg.at("I"), 0.06);
  EXPECT_NEAR(overall["loudnessRangeLu"].get<double>(), ffmpeg.at("LRA"), 0.3);
  EXPECT_GE(overall["truePeak"].get<double>(), overall["peak"].get<double>() - 1e-6);

  // A sine at 6 kHz (8 samples a period) shifted by half a sample: every sample misses the crest, which lies
  // at 0.5 (−6.02 dBTP), 0.69 dB above the highest sample. FFmpeg's oversampling overshoots by about 0.5 dB
  // there, so it bounds ours loosely; the crest itself bounds it closely.
  const auto sine = scratch.path("sine.wav");
  make("sox -n -r 48000 -c 2 " + q(sine) + " synth 3 sine 6000 0 6.25 gain -6.0206");
  const nlohmann::json crest = statsOf(sine)["overall"];
  EXPECT_NEAR(crest["peakDbfs"].get<double>(), -6.0206 + 20 * std::log10(std::cos(std::numbers::pi / 8)), 0.01);
  EXPECT_NEAR(crest["truePeakDbtp"].get<double>(), -6.0206, 0.15);
  EXPECT_NEAR(crest["truePeakDbtp"].get<double>(), ffmpegLoudness(sine).at("Peak"), 0.75);
}

TEST(Stats, ATruePeakBetweenTheBlocksOfThePassIsFound) {
  ScratchDir scratch;
  // Silence but for two equal samples, the last of one block of the pass (131072 stereo frames: 1 or 4 blocks)
  // and the first of the next: the crest between them rises well above both, and only a filter that has seen
  // both samples finds it.
  constexpr std::size_t kBlockFrames = 131072;
  std::vector<float> samples(2 * 3 * kBlockFrames, 0.0f);
  samples[2 * (kBlockFrames - 1)] = 0.5f;
  samples[2 * kBlockFrames] = 0.5f;
  writeFloats(scratch.path("in.f32"), samples);
  const auto path = scratch.path("pair.wav");
  ASSERT_EQ(varnhost("encode " + q(scratch.path("in.f32")) + ' ' + q(path) + " --rate 48000 --channels 2").status, 0);
  const nlohmann::json first = statsOf(path)["perChannel"][0];
  EXPECT_FLOAT_EQ(first["peak"].get<float>(), 0.5f);
  EXPECT_GT(first["truePeak"].get<double>(), 0.55) << first;
}

TEST(Stats, CountsSamplesAtOrBeyondFullScaleAndKeepsSilenceFinite) {
  ScratchDir scratch;
  // Float samples the test sets: 4 beyond +1, 2 at exactly −1, the rest at 0.25; the second channel silent.
  std::vector<float> samples(2 * 4000, 0.0f);
  for (std::size_t f = 0; f < 4000; ++f) samples[2 * f] = 0.25f;
  for (std::size_t f : {10, 20, 30, 40}) samples[2 * f] = 1.5f;
  for (std::size_t f : {50, 60}) samples[2 * f] = -1.0f;
  writeFloats(scratch.path("in.f32"), samples);
  const auto path = scratch.path("f.wav");
  ASSERT_EQ(varnhost("encode " + q(scratch.path("in.f32")) + ' ' + q(path) + " --rate 8000 --channels 2").status, 0);
  const nlohmann::json stats = statsOf(path);
  const nlohmann::json& first = stats["perChannel"][0];
  const nlohmann::json& silent = stats["perChannel"][1];
  EXPECT_EQ(first["clipped"], 6);
  EXPECT_EQ(stats["overall"]["clipped"], 6);
  EXPECT_FLOAT_EQ(first["peak"].get<float>(), 1.5f);
  EXPECT_NEAR(first["peakDbfs"].get<double>(), 20 * std::log10(1.5), 1e-9);
  EXPECT_FLOAT_EQ(first["min"].get<float>(), -1.0f);
  EXPECT_EQ(silent["peak"], 0.0);
  EXPECT_TRUE(silent["peakDbfs"].is_null());
  EXPECT_TRUE(silent["rmsDbfs"].is_null());
  EXPECT_EQ(stats["duration"], "00:00:00.500");

  const CommandResult text = varnhost("stats " + q(path));
  ASSERT_EQ(text.status, 0) << text.err;
  for (const char* row : {"  peak dBFS", "  true peak dBTP", "  RMS dBFS", "  DC offset", "  clipped ",
                          "  integrated loudness: ", "  loudness range:      "}) {
    EXPECT_NE(text.out.find(row), std::string::npos) << row << '\n' << text.out;
  }
  EXPECT_NE(text.out.find("-inf"), std::string::npos) << text.out;
}

// One libebur128 state over all the samples: what stats must give however it cuts the file.
struct OnePass {
  double integrated = 0;
  double range = 0;
  std::vector<double> truePeaks;
};

OnePass libebur128Pass(const std::vector<float>& samples, unsigned channels, unsigned rate) {
  struct Free {
    void operator()(ebur128_state* state) const { ebur128_destroy(&state); }
  };
  const std::unique_ptr<ebur128_state, Free> loudness(
      ebur128_init(channels, rate, EBUR128_MODE_I | EBUR128_MODE_LRA | EBUR128_MODE_HISTOGRAM));
  const std::unique_ptr<ebur128_state, Free> peaks(ebur128_init(channels, rate, EBUR128_MODE_TRUE_PEAK));
  if (!loudness || !peaks) throw std::runtime_error("libebur128 refused the format");
  const std::size_t frames = samples.size() / channels;
  ebur128_add_frames_float(loudness.get(), samples.data(), frames);
  ebur128_add_frames_float(peaks.get(), samples.data(), frames);
  OnePass out;
  ebur128_loudness_global(loudness.get(), &out.integrated);
  ebur128_loudness_range(loudness.get(), &out.range);
  for (unsigned c = 0; c < channels; ++c) ebur128_true_peak(peaks.get(), c, &out.truePeaks.emplace_back());
  return out;
}

// Uniform noise in [-1, 1), the same on every platform.
class Noise {
 public:
  explicit Noise(std::uint32_t seed) : generator_(seed) {}
  float next() { return static_cast<float>(static_cast<double>(generator_()) / 2147483648.0 - 1.0); }

 private:
  std::mt19937 generator_;
};

std::filesystem::path encoded(const ScratchDir& scratch, const std::string& name, const std::vector<float>& samples,
                              unsigned channels, unsigned rate) {
  writeFloats(scratch.path(name + ".f32"), samples);
  const auto path = scratch.path(name + ".wav");
  const CommandResult run = varnhost("encode " + q(scratch.path(name + ".f32")) + ' ' + q(path) + " --rate " +
                                     std::to_string(rate) + " --channels " + std::to_string(channels));
  EXPECT_EQ(run.status, 0) << run.err;
  return path;
}

TEST(Stats, AFileCutIntoPartsGivesOnePassOfLibebur128sLoudnessAndTruePeak) {
  requireTool("ffmpeg");
  ScratchDir scratch;
  // 40 s of stereo noise whose level changes every second: loud in the first half, quiet in the second, so
  // that each short-term block has a loudness of its own and a block counted twice or missed moves the
  // loudness and its range. Four parts start at 10, 20 and 30 s: the level falls by 20 dB exactly at 20 s and
  // changes a frame after 10 s and a frame before 30 s. The second channel stands on a DC offset of 0.5, which
  // the K-weighting's high-pass takes out only once it has settled: a state that starts cold within a block it
  // counts adds the filter's step response to that block.
  constexpr unsigned kRate = 48000;
  constexpr std::size_t kFrames = 40 * kRate;
  std::vector<std::size_t> changes;
  for (std::size_t second = 1; second < 40; ++second) changes.push_back(second * kRate);
  changes[9] += 1;
  changes[29] -= 1;
  Noise noise(7);
  std::vector<float> samples(2 * kFrames);
  std::size_t step = 0;
  double gain = 0;
  for (std::size_t f = 0; f < kFrames; ++f) {
    if (f == 0 || (step < changes.size() && f == changes[step])) {
      if (f != 0) ++step;
      const double db = (step < 20 ? -14.0 : -34.0) + 8.0 * (noise.next() + 1.0) / 2.0;
      gain = std::pow(10.0, db / 20.0);
    }
    samples[2 * f] = static_cast<float>(gain * noise.next());
    samples[2 * f + 1] = static_cast<float>(0.5 + 0.5 * gain * noise.next());
  }
  const auto path = encoded(scratch, "steps", samples, 2, kRate);
  const OnePass reference = libebur128Pass(samples, 2, kRate);
  const auto ffmpeg = ffmpegLoudness(path);
  EXPECT_NEAR(reference.integrated, ffmpeg.at("I"), 0.06);
  EXPECT_NEAR(reference.range, ffmpeg.at("LRA"), 0.3);
  const std::string onePart = varnhost("stats --parts 1 " + q(path)).out;
  for (int parts : {1, 4, 7}) {
    SCOPED_TRACE(parts);
    const nlohmann::json stats = statsOf(path, "--parts " + std::to_string(parts) + ' ');
    // The parts' gated blocks sum in another order than one state's: the last bits may differ.
    EXPECT_NEAR(stats["overall"]["integratedLufs"].get<double>(), reference.integrated, 1e-9);
    EXPECT_NEAR(stats["overall"]["loudnessRangeLu"].get<double>(), reference.range, 1e-9);
    for (std::size_t c = 0; c < 2; ++c) EXPECT_EQ(stats["perChannel"][c]["truePeak"], reference.truePeaks[c]);
    EXPECT_EQ(varnhost("stats --parts " + std::to_string(parts) + ' ' + q(path)).out, onePart);
  }

  // Steady quiet noise on the same offset: every short-term block of one pass has about the same loudness, so
  // the range is a bin or two, and the first short-term block of each of seven parts (which reads from 2 s
  // before the part) moves it as soon as a filter starts unsettled there.
  for (std::size_t f = 0; f < kFrames; ++f) {
    samples[2 * f] = static_cast<float>(0.02 * noise.next());
    samples[2 * f + 1] = static_cast<float>(0.5 + 0.01 * noise.next());
  }
  const auto steady = encoded(scratch, "steady", samples, 2, kRate);
  const OnePass steadyReference = libebur128Pass(samples, 2, kRate);
  const nlohmann::json steadyStats = statsOf(steady, "--parts 7 ");
  EXPECT_NEAR(steadyStats["overall"]["integratedLufs"].get<double>(), steadyReference.integrated, 1e-9);
  EXPECT_NEAR(steadyStats["overall"]["loudnessRangeLu"].get<double>(), steadyReference.range, 1e-9);
}

TEST(Stats, AtEveryRateTheTruePeaksAndLoudnessOfPartsAreLibebur128s) {
  ScratchDir scratch;
  // Quiet noise, with two equal samples straddling each start of a part, whose crest only a filter primed
  // with the frames before the part finds: at 4× (below 96 kHz), 2× (below 192 kHz) and no oversampling; and
  // at a rate whose 100 ms libebur128 rounds (11025 Hz: hops of 1103 frames).
  struct Case {
    unsigned rate;
    unsigned channels;
  };
  for (const Case c : {Case{44100, 3}, Case{11025, 2}, Case{96000, 2}, Case{192000, 1}}) {
    SCOPED_TRACE(c.rate);
    const std::size_t frames = 12 * std::size_t{c.rate};
    Noise noise(c.rate);
    std::vector<float> samples(c.channels * frames);
    for (float& sample : samples) sample = 0.01f * noise.next();
    // Three parts: the second and third start at a third and two thirds of the file, rounded down to a whole
    // step of ten hops.
    const std::size_t step = (c.rate + 5) / 10 * 10;
    for (std::size_t start : {frames / 3 / step * step, 2 * frames / 3 / step * step}) {
      for (unsigned ch = 0; ch < c.channels; ++ch) {
        samples[(start - 1) * c.channels + ch] = 0.5f;
        samples[start * c.channels + ch] = 0.5f;
      }
    }
    const auto path = encoded(scratch, std::to_string(c.rate), samples, c.channels, c.rate);
    const OnePass reference = libebur128Pass(samples, c.channels, c.rate);
    const nlohmann::json stats = statsOf(path, "--parts 3 ");
    for (unsigned ch = 0; ch < c.channels; ++ch) {
      EXPECT_EQ(stats["perChannel"][ch]["truePeak"], reference.truePeaks[ch]) << ch;
    }
    EXPECT_NEAR(stats["overall"]["integratedLufs"].get<double>(), reference.integrated, 1e-9);
    EXPECT_NEAR(stats["overall"]["loudnessRangeLu"].get<double>(), reference.range, 1e-9);
  }
}

TEST(Stats, ANanOrAnInfinityIsMeasuredAsSilenceWhereverTheFileIsCut) {
  ScratchDir scratch;
  // 60 s of a tone that steps between -10 and -30 dBFS every 10 s, so its loudness range is about 20 LU, with
  // a NaN at 5 s and an infinity at 35 s in a float file. Left in, either would stay in the loudness filter's
  // memory and lose the rest of the pass (or of the part it falls in) from the loudness.
  constexpr unsigned kRate = 8000;
  std::vector<float> samples(60 * kRate);
  for (std::size_t f = 0; f < samples.size(); ++f) {
    const double gain = (f / (10 * kRate)) % 2 == 0 ? 0.3 : 0.03;
    samples[f] = static_cast<float>(gain * std::sin(2 * std::numbers::pi * 440 * static_cast<double>(f) / kRate));
  }
  std::vector<float> asSilence = samples;
  samples[5 * kRate] = std::numeric_limits<float>::quiet_NaN();
  samples[35 * kRate] = std::numeric_limits<float>::infinity();
  asSilence[5 * kRate] = asSilence[35 * kRate] = 0;
  const auto path = encoded(scratch, "non-finite", samples, 1, kRate);
  const OnePass reference = libebur128Pass(asSilence, 1, kRate);
  EXPECT_NEAR(reference.range, 20, 0.5);
  for (int parts : {1, 2, 3}) {
    SCOPED_TRACE(parts);
    const nlohmann::json stats = statsOf(path, "--parts " + std::to_string(parts) + ' ');
    EXPECT_NEAR(stats["overall"]["integratedLufs"].get<double>(), reference.integrated, 1e-9);
    EXPECT_NEAR(stats["overall"]["loudnessRangeLu"].get<double>(), reference.range, 1e-9);
  }
}

}  // namespace
}  // namespace varntest
