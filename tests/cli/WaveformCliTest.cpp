// varnhost waveform on a signal the test sets: the picture's pixels are the wave's colour where the peaks must
// be and the background where no sample reaches; SVG by name; a failed run leaves an existing picture alone.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ExportFiles.h"
#include "TestFiles.h"

namespace varntest {

namespace {

constexpr int kWidth = 200;
constexpr int kHeight = 220;  // the 20-pixel axis and two lanes of 100

struct Rgb {
  int r, g, b;
};

// The picture's pixels through ImageMagick, as 8-bit RGB rows.
class Pixels {
 public:
  explicit Pixels(const std::filesystem::path& png) {
    requireTool("convert");
    const CommandResult run = runCommand("convert " + q(png) + " -depth 8 rgb:-");
    EXPECT_EQ(run.status, 0) << run.err;
    bytes_ = run.out;
  }
  std::size_t size() const { return bytes_.size(); }
  Rgb at(int x, int y) const {
    const std::size_t i = (static_cast<std::size_t>(y) * kWidth + static_cast<std::size_t>(x)) * 3;
    return {static_cast<unsigned char>(bytes_[i]), static_cast<unsigned char>(bytes_[i + 1]),
            static_cast<unsigned char>(bytes_[i + 2])};
  }
  bool isWave(int x, int y) const {
    const Rgb p = at(x, y);
    return p.r < 0x40 && p.b > 0x90;
  }
  bool isBackground(int x, int y) const {
    const Rgb p = at(x, y);
    return p.r == 255 && p.g == 255 && p.b == 255;
  }

 private:
  std::string bytes_;
};

// Two seconds at 1000 Hz, 10 frames a column: channel 1 a square of ±0.5 for the first second, then silence;
// channel 2 silent but for one sample at +1 (column 150) and one at −1 (column 170).
std::filesystem::path knownSignal(const ScratchDir& scratch) {
  std::vector<float> samples(2 * 2000, 0.0f);
  for (std::size_t f = 0; f < 1000; ++f) samples[2 * f] = f % 2 == 0 ? 0.5f : -0.5f;
  samples[2 * 1505 + 1] = 1.0f;
  samples[2 * 1705 + 1] = -1.0f;
  writeFloats(scratch.path("in.f32"), samples);
  const auto wav = scratch.path("known.wav");
  const CommandResult made =
      varnhost("encode " + q(scratch.path("in.f32")) + ' ' + q(wav) + " --rate 1000 --channels 2");
  EXPECT_EQ(made.status, 0) << made.err;
  return wav;
}

TEST(Waveform, ThePeaksAreWhereTheSignalPutsThem) {
  ScratchDir scratch;
  const auto png = scratch.path("w.png");
  const CommandResult run =
      varnhost("waveform " + q(knownSignal(scratch)) + ' ' + q(png) + " --width 200 --height 220");
  ASSERT_EQ(run.status, 0) << run.err;
  const Pixels pixels(png);
  ASSERT_EQ(pixels.size(), std::size_t{kWidth} * kHeight * 3);
  // Lane 1 (rows 0–99, centre 50): ±0.5 reaches rows 25 to 75 in the first half, nothing beyond.
  for (int x : {0, 50, 99}) {
    SCOPED_TRACE(x);
    EXPECT_TRUE(pixels.isWave(x, 26));
    EXPECT_TRUE(pixels.isWave(x, 50));
    EXPECT_TRUE(pixels.isWave(x, 74));
    EXPECT_TRUE(pixels.isBackground(x, 20));
    EXPECT_TRUE(pixels.isBackground(x, 80));
  }
  // Silence in the second half: the centre row only.
  EXPECT_TRUE(pixels.isWave(150, 50));
  EXPECT_TRUE(pixels.isBackground(150, 45));
  EXPECT_TRUE(pixels.isBackground(150, 55));
  // Lane 2 (rows 100–199, centre 150): +1 fills the upper half of column 150, −1 the lower half of column 170.
  EXPECT_TRUE(pixels.isWave(150, 101));
  EXPECT_TRUE(pixels.isWave(150, 149));
  EXPECT_TRUE(pixels.isBackground(150, 160));
  EXPECT_TRUE(pixels.isWave(170, 198));
  EXPECT_TRUE(pixels.isBackground(170, 140));
  EXPECT_TRUE(pixels.isBackground(160, 120));
  EXPECT_TRUE(pixels.isBackground(160, 180));
  EXPECT_TRUE(pixels.isBackground(50, 120));  // lane 2 is silent under lane 1's square
  // The axis line along the top of the bottom 20 rows.
  const Rgb axis = pixels.at(100, 200);
  EXPECT_LT(axis.r, 0x40);
  EXPECT_LT(axis.b, 0x40);
}

TEST(Waveform, SvgByNameAndPngToStandardOutput) {
  ScratchDir scratch;
  const auto wav = knownSignal(scratch);
  const auto svg = scratch.path("w.SVG");
  ASSERT_EQ(varnhost("waveform " + q(wav) + ' ' + q(svg) + " --width 200 --height 220").status, 0);
  const std::vector<std::uint8_t> bytes = readFile(svg);
  const std::string text(bytes.begin(), bytes.end());
  EXPECT_EQ(text.rfind("<?xml", 0), 0u) << text.substr(0, 100);
  EXPECT_NE(text.find("width=\"200"), std::string::npos);
  EXPECT_NE(text.find("<path"), std::string::npos);
  const CommandResult png = varnhost("waveform " + q(wav) + " - --width 200 --height 220");
  ASSERT_EQ(png.status, 0) << png.err;
  EXPECT_EQ(png.out.substr(1, 3), "PNG");
}

TEST(Waveform, RefusalsLeaveAnExistingPictureAlone) {
  ScratchDir scratch;
  const auto wav = knownSignal(scratch);
  const auto old = scratch.path("old.png");
  writeFile(old, {'o', 'l', 'd'});
  struct Case {
    std::string arguments;
    int status;
    const char* says;
  };
  const std::vector<Case> cases = {
      {q(scratch.path("missing.wav")) + ' ' + q(old), 1, "missing.wav"},
      {q(wav) + ' ' + q(scratch.path("w.gif")), 2, "must end in .png or .svg"},
      {q(wav) + ' ' + q(old) + " --height 5", 2, "--height"},
      {q(wav) + ' ' + q(old) + " --width 0", 2, "--width"},
      {q(wav) + ' ' + q(scratch.path("no-folder/w.png")), 1, "no-folder"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments);
    const CommandResult run = varnhost("waveform " + c.arguments);
    EXPECT_EQ(run.status, c.status) << run.err;
    EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
    EXPECT_EQ(readFile(old), (std::vector<std::uint8_t>{'o', 'l', 'd'}));
  }
  EXPECT_FALSE(std::filesystem::exists(scratch.path("w.gif")));
  // Only the picture and its input remain: no temporary file beside them.
  std::size_t entries = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(scratch.dir())) ++entries;
  EXPECT_EQ(entries, 3u);  // in.f32, known.wav, old.png
}

}  // namespace
}  // namespace varntest
