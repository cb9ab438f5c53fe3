// Crafted files whose bytes leave a reader a choice, read beside FFmpeg and libsndfile: each row holds the
// frames the file's bytes give (ours) and what each peer reads, so that where we differ from a peer the table
// says so. The peers' answers are checked too: a peer that changes its mind changes the table.
//   - an empty "data" chunk outside the RIFF size with real chunks after it: no samples (libsndfile agrees;
//     FFmpeg decodes the chunks after it as samples);
//   - a header written whole for an empty file (RIFF size 36), RF64 whose "ds64" sizes were never fixed: the
//     samples to the end of the file (FFmpeg agrees for the first, neither peer for the second);
//   - a pad byte that is not zero, more chunks than the cap, zero slots: every sample (FFmpeg agrees;
//     libsndfile refuses the last two).
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "TestFiles.h"
#include "WavBuilder.h"

namespace varntest {

namespace {

constexpr std::int64_t kRefused = -1;

std::string q(const std::filesystem::path& path) { return shellQuote(path.string()); }

std::int64_t ourFrames(const std::filesystem::path& path) {
  const CommandResult run = runCommand(shellQuote(VARNHOST_PATH) + " info --json " + q(path) + " 2>/dev/null");
  return run.status == 0 ? nlohmann::json::parse(run.out)["frames"].get<std::int64_t>() : kRefused;
}

struct CraftedCase {
  const char* name;
  Bytes file;
  std::int64_t ours;
  std::int64_t ffmpeg;
  std::int64_t sndfile;
};

// Mono 16-bit at 8000 Hz, as all the files here.
std::int64_t ffmpegFrames(const std::filesystem::path& path) {
  const CommandResult run = runCommand("ffmpeg -nostdin -v error -i " + q(path) + " -f s16le - | wc -c");
  return std::stoll(run.out) / 2;
}

std::int64_t sndfileFrames(const std::filesystem::path& path) {
  const CommandResult run = runCommand("sndfile-info " + q(path) + " | sed -n 's/^Frames *: *//p'");
  return run.out.empty() ? kRefused : std::stoll(run.out);
}

Bytes repeated(const Bytes& one, std::size_t count) {
  Bytes out;
  out.reserve(one.size() * count);
  for (std::size_t i = 0; i < count; ++i) out.insert(out.end(), one.begin(), one.end());
  return out;
}

std::vector<CraftedCase> craftedCases() {
  const Bytes fmt = fmtPayload(1, 1, 8000, 2, 16);
  Bytes pcm;
  for (int i = 0; i < 2048; ++i) pcm.push_back(static_cast<std::uint8_t>(i));
  const Bytes list =
      concat({idBytes("INFO"), idBytes("ISFT"), le32(11), {'w', 'r', 'i', 't', 'e', 'r', ' ', '1', '.', '0', 0, 0}});
  const Bytes odd = concat({idBytes("INFO"),
                            idBytes("ISFT"),
                            le32(15),
                            {'w', 'r', 'i', 't', 'e', 'r', ' ', '1', '.', '0', ' ', 'a', 'b', 'c', 0}});
  auto emptyDataThen = [&](const Bytes& after) {
    return WavBuilder().riffSize(0).chunk("fmt ", fmt).chunk("data", {}).raw(after).bytes();
  };
  Bytes padded = emptyDataThen(concat({idBytes("LIST"), le32(24), list}));
  padded.resize((padded.size() + 511) / 512 * 512);
  const std::size_t cap = std::size_t{1} << 21;
  // clang-format off
  return {
      {"an empty data chunk, then a LIST", emptyDataThen(concat({idBytes("LIST"), le32(24), list})), 0, 16, 0},
      {"... and zero padding to 512 bytes", padded, 0, 234, 0},
      {"... a LIST, then a bext the end of the file cuts",
       emptyDataThen(concat({idBytes("LIST"), le32(24), list, idBytes("bext"), le32(602), filled(300)})), 0, 170, 0},
      {"... a last LIST whose size counts its pad byte", emptyDataThen(concat({idBytes("LIST"), le32(28), odd})), 0, 17, 0},
      {"... 16 zero bytes, then a LIST", emptyDataThen(concat({filled(16), idBytes("LIST"), le32(24), list})), 0, 24, 0},
      {"RIFF size 36, data size 0, samples after it",
       WavBuilder().riffSize(36).chunk("fmt ", fmt).chunkWithSize("data", 0, pcm).bytes(), 1024, 1024, 0},
      {"RF64 whose ds64 sizes are 0, data field 0xFFFFFFFF",
       WavBuilder("RF64").riffSize(0xFFFFFFFF).chunk("ds64", concat({ds64Payload(0, 0, 0)})).chunk("fmt ", fmt)
           .chunkWithSize("data", 0xFFFFFFFF, pcm).bytes(), 1024, 0, 0},
      {"a pad byte 0xFF after an odd LIST",
       WavBuilder().chunk("fmt ", fmt).chunk("LIST", odd, PadByte::kNone).raw({0xFF}).chunk("data", pcm).bytes(),
       1024, 1024, 1024},
      {"2^21 JUNK chunks before the data",
       WavBuilder().chunk("fmt ", fmt).raw(repeated(concat({idBytes("JUNK"), le32(2), {'x', 'y'}}), cap))
           .chunk("data", pcm).bytes(), 1024, 1024, kRefused},
      {"2^21 zero slots, each before an empty chunk",
       WavBuilder().chunk("fmt ", fmt).raw(repeated(concat({filled(8), idBytes("abcd"), le32(0)}), cap))
           .chunk("data", pcm).bytes(), 1024, 1024, kRefused},
  };
  // clang-format on
}

TEST(PeerCrafted, EachFileReadsAsItsBytesSayBesideFFmpegAndLibsndfile) {
  requireTool("ffmpeg");
  requireTool("sndfile-info");
  ScratchDir scratch;
  for (const CraftedCase& c : craftedCases()) {
    SCOPED_TRACE(c.name);
    const auto path = scratch.path("crafted.wav");
    writeFile(path, c.file);
    EXPECT_EQ(ourFrames(path), c.ours);
    EXPECT_EQ(ffmpegFrames(path), c.ffmpeg);
    EXPECT_EQ(sndfileFrames(path), c.sndfile);
  }
}

}  // namespace
}  // namespace varntest
