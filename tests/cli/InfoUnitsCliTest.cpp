// info in readable units: the duration as hh:mm:ss.mmm, the file size, kbit/s, channel labels by name and the
// format chunk's own fields, checked against ffprobe on files FFmpeg and sox write; and --field, one value bare.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ExportFiles.h"
#include "TestFiles.h"
#include "WavBuilder.h"

namespace varntest {

namespace {

// Asks for the streams and the format together, because the file size is given only in the format
// part.
nlohmann::json ffprobeStream(const std::filesystem::path& path) {
  const CommandResult run = runCommand("ffprobe -v error -show_streams -show_format -of json " + q(path));
  EXPECT_EQ(run.status, 0) << run.err;
  return nlohmann::json::parse(run.out);
}

// Each command holds the placeholder OUT once, which the test replaces with the quoted path. The
// labels are one entry for each channel, null where the channel has no label.
struct PeerFile {
  const char* name;
  std::string command;  // writes OUT
  std::string layout;
  int blockAlign;
  nlohmann::json labels;  // a plain layout says nothing of positions: no label calls
};

TEST(InfoUnits, TheFormatChunkAndTheUnitsAgreeWithFfprobe) {
  requireTool("ffmpeg");
  requireTool("sox");
  // The -y matters: every case writes the same p.wav, and with -nostdin FFmpeg would otherwise
  // refuse to replace the file of the case before. Commands are appended directly, hence the space
  // at the end.
  const std::string sine =
      "ffmpeg -nostdin -y -loglevel error -f lavfi -i sine=frequency=440:duration=1.25:sample_rate=48000 ";
  // The block align is channels times bytes per sample: 6 x 3 = 18, 2 x 2 = 4 and 2 x 4 = 8.
  const std::vector<PeerFile> files = {
      {"FFmpeg 5.1 s24",
       sine + "-af 'pan=5.1|c0=c0|c1=c0|c2=c0|c3=c0|c4=c0|c5=c0' -c:a pcm_s24le OUT",
       "extensible",
       18,
       {"FL", "FR", "FC", "LFE", "BL", "BR"}},
      {"FFmpeg stereo s16", sine + "-ac 2 OUT", "plain", 4, {nullptr, nullptr}},
      {"sox stereo f32",
       "sox -n -r 48000 -c 2 -e floating-point -b 32 OUT synth 1.25 sine 440",
       "plain",
       8,
       {nullptr, nullptr}},
  };
  ScratchDir scratch;
  for (const PeerFile& f : files) {
    SCOPED_TRACE(f.name);
    const auto path = scratch.path("p.wav");
    std::string command = f.command;
    // A command without OUT would make replace throw, since find then returns npos.
    command.replace(command.find("OUT"), 3, q(path));
    ASSERT_EQ(runCommand(command).status, 0) << command;
    const nlohmann::json info = fileInfo(path);
    const nlohmann::json probe = ffprobeStream(path);
    const nlohmann::json& stream = probe["streams"][0];
    EXPECT_EQ(info["duration"], "00:00:01.250");
    EXPECT_EQ(std::to_string(info["fileSize"].get<std::uint64_t>()), probe["format"]["size"]);
    // ffprobe gives bits per second as a string. For the 5.1 file that is 48000 x 18 x 8 =
    // 6912000, so 6912 kbit/s.
    EXPECT_EQ(std::stod(stream["bit_rate"].get<std::string>()) / 1000, info["bitRateKbps"].get<double>());
    EXPECT_EQ(info["channelLabels"], f.labels);
    const nlohmann::json& format = info["format"];
    EXPECT_EQ(format["layout"], f.layout);
    EXPECT_EQ(format["blockAlign"], f.blockAlign);
    EXPECT_EQ(format["byteRate"], 48000 * f.blockAlign);
    // Where ffprobe gives 0 for the width, the 32 bits of the float case are expected instead.
    EXPECT_EQ(format["bitsPerSample"],
              stream["bits_per_sample"].get<int>() == 0 ? 32 : stream["bits_per_sample"].get<int>());
    EXPECT_EQ(format.contains("channelMask"), f.layout == "extensible");
  }
}

TEST(InfoUnits, HoursAndBFormatLabelsOnHandMadeFiles) {
  ScratchDir scratch;
  // 1:01:01.5 of mono 16-bit at 8000 Hz: the data chunk is sparse.
  const auto longPath = scratch.path("long.wav");
  // 3661 seconds are 1 h, 1 min and 1 s, and 4000 frames are the half second. At 2 bytes a frame
  // that makes 58584000 bytes.
  const std::uint32_t dataBytes = (3661 * 8000 + 4000) * 2;
  // Only the header of the data chunk is written, through raw, so that no 58 MB payload has to be
  // built in memory.
  WavBuilder()
      .chunk("fmt ", fmtPayload(1, 1, 8000, 2, 16))
      .raw(concat({idBytes("data"), le32(dataBytes)}))
      .write(longPath);
  // Has to follow the write, as it lengthens the finished file. The 44 bytes are the RIFF header
  // (12), the fmt chunk (8 + 16) and the data header (8).
  setFileLength(longPath, 44 + dataBytes);
  const nlohmann::json info = fileInfo(longPath);
  EXPECT_EQ(info["duration"], "01:01:01.500");
  EXPECT_EQ(info["fileSize"], 44 + dataBytes);
  EXPECT_EQ(info["channelLabels"], nlohmann::json::array({"none"}));  // the plug-in labels a mono channel 0
  const CommandResult text = varnhost("info " + q(longPath));
  EXPECT_NE(text.out.find("  duration:     01:01:01.500\n  file size:    58584044 bytes (55.9 MiB)\n"
                          "  format chunk: plain, tag 0x0001, 16 bytes\n    block align 2, byte rate 16000, bits 16\n"),
            std::string::npos)
      << text.out;

  const auto bformat = scratch.path("b.wav");
  // Four channels of 2 bytes give the block align of 8, so the 80 data bytes are 10 frames. The
  // sub-format marks the channels as B-format, which is what W, X, Y and Z are expected from.
  WavBuilder()
      .chunk("fmt ", fmtExtensible(4, 48000, 8, 16, 16, 0, kSubFormatAmbisonicPCM))
      .chunk("data", filled(80))
      .write(bformat);
  const nlohmann::json b = fileInfo(bformat);
  EXPECT_EQ(b["channelLabels"], (nlohmann::json{"W", "X", "Y", "Z"}));
  EXPECT_EQ(b["format"]["subFormat"], "00000001-0721-11d3-8644-c8c1ca000000");
  EXPECT_EQ(b["format"]["validBits"], 16);
}

TEST(InfoUnits, FieldPrintsOneValueBareForEveryFileAndNamesAMissingOne) {
  ScratchDir scratch;
  const auto a = scratch.path("a.wav");
  const auto b = scratch.path("b.wav");
  // File a has 32000 bytes at 4 bytes a frame, so 8000 frames or 1 s; b has 4000 frames, 0.5 s,
  // and no iXML chunk, which makes it the file without the field.
  WavBuilder()
      .chunk("fmt ", fmtPayload(1, 2, 8000, 4, 16))
      .chunk("iXML", Bytes{'<', 'B', 'W', 'F', 'X', 'M', 'L', '>', '<', 'T', 'A', 'K', 'E', '>', '7', '<',
                           '/', 'T', 'A', 'K', 'E', '>', '<', '/', 'B', 'W', 'F', 'X', 'M', 'L', '>'})
      .chunk("data", filled(32000))
      .write(a);
  WavBuilder().chunk("fmt ", fmtPayload(1, 1, 8000, 2, 16)).chunk("data", filled(8000)).write(b);
  struct FieldCase {
    const char* field;
    std::string bare;
  };
  // A dotted path steps through objects by key and through arrays by number. Strings print without
  // quotes, numbers as in the JSON, and objects and arrays as compact JSON with the keys in sorted
  // order.
  const std::vector<FieldCase> cases = {
      {"duration", "00:00:01.000"}, {"seconds", "1.0"},
      {"sampleRate", "8000"},       {"channelLabels", "[null,null]"},
      {"format.blockAlign", "4"},   {"metadata.ixml.take", "7"},
      {"blocks.0.id", "iXML"},      {"metadata.ixml", "{\"block\":0,\"take\":\"7\"}"},
  };
  for (const FieldCase& c : cases) {
    SCOPED_TRACE(c.field);
    const CommandResult run = varnhost(std::string("info --field ") + c.field + ' ' + q(a));
    EXPECT_EQ(run.status, 0) << run.err;
    // Compares the whole output, so a label, a file name or a second line end would fail.
    EXPECT_EQ(run.out, c.bare + '\n');
  }
  // A file without the field is named on standard error; the others still print theirs.
  const CommandResult both = varnhost("info --field metadata.ixml.take " + q(a) + ' ' + q(b));
  // One file without the field is enough for status 1, even though the value of the other was
  // printed.
  EXPECT_EQ(both.status, 1);
  EXPECT_EQ(both.out, "7\n");
  EXPECT_NE(both.err.find("has no field metadata.ixml.take"), std::string::npos) << both.err;
  // With the field present, b alone prints its value: 4000 frames at 8000 Hz.
  EXPECT_EQ(varnhost("info --field duration " + q(b)).out, "00:00:00.500\n");
}

}  // namespace
}  // namespace varntest
