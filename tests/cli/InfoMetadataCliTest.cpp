// What info decodes from the chunks users read (bext, LIST INFO, cue with adtl labels, smpl, inst, iXML, XMP),
// on a hand-made file that ffprobe and mediainfo read too, and on files FFmpeg writes; a malformed chunk is shown
// as malformed, with why, and the listing goes on.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ExportFiles.h"
#include "TestFiles.h"
#include "WavBuilder.h"

namespace varntest {

namespace {

// Copies the characters byte for byte and adds no terminator, so a payload's length is exactly the
// length of the string and a Latin-1 byte goes into the file unchanged.
Bytes text(const std::string& s) { return Bytes(s.begin(), s.end()); }
// For fields of a set width: a short text is filled up with zero bytes, and one longer than length
// would be cut. "REF123" in 32 bytes becomes 6 characters and 26 zeros, so the fields after it
// keep their offsets.
Bytes fixedText(const std::string& s, std::size_t length) {
  Bytes out = text(s);
  out.resize(length, 0);
  return out;
}
// The size field holds the payload's own length, and the pad byte after an odd payload is not
// counted in it. The label "Verse" with its 4-byte cue id gives size 9 and takes 10 bytes, which
// puts the next subchunk on an even offset.
Bytes subchunk(const std::string& id, const Bytes& payload) {
  Bytes out = concat({idBytes(id), le32(static_cast<std::uint32_t>(payload.size())), payload});
  if (payload.size() % 2 != 0) out.push_back(0);
  return out;
}
// The cast keeps the two's complement bits, so -2300 is stored as 0xF704 and has to be read back
// as a signed value.
Bytes le16s(std::int16_t value) { return le16(static_cast<std::uint16_t>(value)); }

// A version 2 bext: loudness values, a basic UMID, a coding history.
Bytes bextPayload() {
  // The bytes 0 to 31 make each position recognisable in the hex text, so a shifted or reordered
  // read of the UMID shows at once.
  Bytes umid;
  for (std::uint8_t i = 0; i < 32; ++i) umid.push_back(i);
  // The order and widths are the chunk's layout, and one wrong width moves everything behind it.
  // The texts and numbers up to the version take 348 bytes, the UMID with its 32 zero bytes takes
  // 64, the five loudness values 10 and the reserved bytes 180: 602 in all, after which the coding
  // history runs to the end of the chunk. Loudness is stored in hundredths, so -2300 stands for
  // -23.0 and 550 for 5.5.
  return concat({fixedText("Take one", 256), fixedText("Recorder X", 32), fixedText("REF123", 32), text("2026-12-25"),
                 text("10:11:12"), le32(16000), le32(0), le16(2), umid, filled(32), le16s(-2300), le16s(550),
                 le16s(-100), le16s(-1500), le16s(-1800), filled(180), text("A=PCM,F=8000,W=16,M=mono\r\n")});
}

// The list type comes first, then one subchunk for each tag. The malformed cases reuse this list
// as the good chunk that follows the bad one.
Bytes infoList() {
  return concat({text("INFO"), subchunk("INAM", text("Song\0")), subchunk("IART", text("Band")),
                 subchunk("ICMT", text("Caf\xE9"))});  // Latin-1, as older writers store it
}

// One 24-byte cue record. The sample number is written twice, as the play order position and as
// the offset in the data chunk; the chunk start and block start are 0, as for plain PCM in a
// single data chunk.
Bytes cuePoint(std::uint32_t id, std::uint32_t sample) {
  return concat({le32(id), le32(sample), idBytes("data"), le32(0), le32(0), le32(sample)});
}

// Each payload starts with the id of the cue point it belongs to. Ids 1 and 2 match the points in
// broadcastFile; id 9 matches none, which gives the test a label that cannot be joined.
Bytes adtlList() {
  return concat({text("adtl"), subchunk("labl", concat({le32(1), text("Verse")})),
                 subchunk("note", concat({le32(1), text("first")})),
                 subchunk("labl", concat({le32(2), text("Chorus")})),
                 subchunk("labl", concat({le32(9), text("Nowhere")}))});
}

// Nine 32-bit fields and then one loop of six. The sample period of 125000 ns is one frame at 8000
// Hz, 60 is the unity note, and the eighth field counts the loops, so it must agree with what
// follows. In the loop, type 0 is expected to read as forward and play count 0 as infinite.
Bytes smplPayload() {
  return concat({le32(0), le32(0), le32(125000), le32(60), le32(0), le32(0), le32(0), le32(1), le32(0),  //
                 le32(7), le32(0), le32(100), le32(200), le32(0), le32(0)});
}

// The two tracks differ in index and name, so a reader that repeats the first track fails. There
// is no CIRCLED element, which lets the text test check that an absent field leaves no empty line.
const std::string kIxml =
    "<?xml version=\"1.0\"?><BWFXML><PROJECT>Film</PROJECT><SCENE>12A</SCENE><TAKE>3</TAKE><TAPE>T1</TAPE>"
    "<NOTE>good</NOTE><TRACK_LIST><TRACK_COUNT>2</TRACK_COUNT>"
    "<TRACK><CHANNEL_INDEX>1</CHANNEL_INDEX><INTERLEAVE_INDEX>1</INTERLEAVE_INDEX><NAME>Boom</NAME></TRACK>"
    "<TRACK><CHANNEL_INDEX>2</CHANNEL_INDEX><INTERLEAVE_INDEX>2</INTERLEAVE_INDEX><NAME>Lav</NAME></TRACK>"
    "</TRACK_LIST></BWFXML>";

// The title is a language alternative and the creator an ordered list of two, so both container
// forms are read; the creators are expected joined as "Ann; Bo".
const std::string kXmp =
    "<rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">"
    "<rdf:Description xmlns:dc=\"http://purl.org/dc/elements/1.1/\">"
    "<dc:title><rdf:Alt><rdf:li xml:lang=\"x-default\">Night</rdf:li></rdf:Alt></dc:title>"
    "<dc:creator><rdf:Seq><rdf:li>Ann</rdf:li><rdf:li>Bo</rdf:li></rdf:Seq></dc:creator>"
    "</rdf:Description></rdf:RDF>";

// Mono 16-bit at 8000 Hz, 2 s; the cue, adtl, smpl and inst chunks after the samples, as many editors place them.
Bytes broadcastFile() {
  // The order decides the block numbers the tests expect: fmt and data are not counted, so bext is
  // block 0 and the INFO list block 1. The 32000 data bytes are 16000 frames, and the cue points
  // at 4000 and 12000 fall at 0.5 s and 1.5 s. In inst, 0xFE is a signed fine tune of -2.
  return WavBuilder()
      .chunk("fmt ", fmtPayload(1, 1, 8000, 2, 16))
      .chunk("bext", bextPayload())
      .chunk("LIST", infoList())
      .chunk("iXML", text(kIxml))
      .chunk("_PMX", text(kXmp))
      .chunk("data", filled(32000))
      .chunk("cue ", concat({le32(2), cuePoint(1, 4000), cuePoint(2, 12000)}))
      .chunk("LIST", adtlList())
      .chunk("smpl", smplPayload())
      .chunk("inst", Bytes{60, 0xFE, 3, 0, 127, 1, 127})
      .bytes();
}

// Uses EXPECT because an ASSERT can only return from a void function. After a failed command the
// output is still parsed, and output that is not JSON throws, which ends the calling test.
nlohmann::json peerJson(const std::string& command) {
  const CommandResult run = runCommand(command);
  EXPECT_EQ(run.status, 0) << command << '\n' << run.err;
  return nlohmann::json::parse(run.out);
}

TEST(InfoMetadata, EveryChunkKindIsDecodedIntoTheJson) {
  ScratchDir scratch;
  writeFile(scratch.path("b.wav"), broadcastFile());
  const nlohmann::json m = fileInfo(scratch.path("b.wav"))["metadata"];
  const nlohmann::json& bext = m["bext"];
  EXPECT_EQ(bext["block"], 0);
  EXPECT_EQ(bext["description"], "Take one");
  EXPECT_EQ(bext["originator"], "Recorder X");
  EXPECT_EQ(bext["originatorReference"], "REF123");
  EXPECT_EQ(bext["originationDate"], "2026-12-25");
  EXPECT_EQ(bext["originationTime"], "10:11:12");
  EXPECT_EQ(bext["timeReference"], 16000);
  // The time reference is a count of samples since midnight: 16000 at 8000 Hz is 2 seconds.
  EXPECT_EQ(bext["timeReferenceTime"], "00:00:02.000");
  EXPECT_EQ(bext["version"], 2);
  EXPECT_EQ(bext["umid"], "000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f");
  EXPECT_DOUBLE_EQ(bext["loudnessValue"].get<double>(), -23.0);
  EXPECT_DOUBLE_EQ(bext["loudnessRange"].get<double>(), 5.5);
  EXPECT_DOUBLE_EQ(bext["maxTruePeakLevel"].get<double>(), -1.0);
  // The CR LF that ends the line in the chunk is not part of the value.
  EXPECT_EQ(bext["codingHistory"], "A=PCM,F=8000,W=16,M=mono");

  // Compares the whole object, so an unexpected extra key fails too. The stored byte 0xE9 must
  // come out as UTF-8. The extra parentheses keep the macro from splitting its arguments at the
  // commas inside the braces.
  EXPECT_EQ(m["info"], (nlohmann::json{{"block", 1}, {"title", "Song"}, {"artist", "Band"}, {"comment", "Café"}}));
  EXPECT_EQ(m["ixml"]["project"], "Film");
  EXPECT_EQ(m["ixml"]["scene"], "12A");
  EXPECT_EQ(m["ixml"]["take"], "3");
  EXPECT_EQ(m["ixml"]["tape"], "T1");
  EXPECT_EQ(m["ixml"]["note"], "good");
  ASSERT_EQ(m["ixml"]["tracks"].size(), 2u);
  EXPECT_EQ(m["ixml"]["tracks"][1]["name"], "Lav");
  EXPECT_EQ(m["ixml"]["tracks"][1]["channelIndex"], "2");
  EXPECT_EQ(m["xmp"]["title"], "Night");
  EXPECT_EQ(m["xmp"]["creator"], "Ann; Bo");

  // The adtl labels and notes join their cue points; a label for no point stays under adtl.
  const nlohmann::json& points = m["cue"]["points"];
  ASSERT_EQ(points.size(), 2u);
  EXPECT_EQ(
      points[0],
      (nlohmann::json{
          {"id", 1}, {"position", 4000}, {"positionTime", "00:00:00.500"}, {"label", "Verse"}, {"note", "first"}}));
  EXPECT_EQ(points[1]["label"], "Chorus");
  EXPECT_EQ(points[1]["positionTime"], "00:00:01.500");
  EXPECT_EQ(m["adtl"]["entries"], (nlohmann::json::array({{{"id", 9}, {"label", "Nowhere"}}})));

  ASSERT_EQ(m["smpl"]["loops"].size(), 1u);
  EXPECT_EQ(m["smpl"]["unityNote"], 60);
  EXPECT_EQ(m["smpl"]["loops"][0]["cueId"], 7);
  EXPECT_EQ(m["smpl"]["loops"][0]["type"], "forward");
  EXPECT_EQ(m["smpl"]["loops"][0]["start"], 100);
  EXPECT_EQ(m["smpl"]["loops"][0]["end"], 200);
  EXPECT_EQ(m["smpl"]["loops"][0]["playCount"], "infinite");
  EXPECT_EQ(m["inst"]["unshiftedNote"], 60);
  EXPECT_EQ(m["inst"]["fineTune"], -2);
  EXPECT_EQ(m["inst"]["gain"], 3);
  EXPECT_EQ(m["inst"]["highVelocity"], 127);
}

TEST(InfoMetadata, TheValuesAgreeWithFfprobeAndMediainfo) {
  requireTool("ffprobe");
  requireTool("mediainfo");
  ScratchDir scratch;
  const auto path = scratch.path("b.wav");
  writeFile(path, broadcastFile());
  const nlohmann::json m = fileInfo(path)["metadata"];

  const nlohmann::json probe = peerJson("ffprobe -v error -show_format -show_chapters -of json " + q(path));
  const nlohmann::json& tags = probe["format"]["tags"];
  // FFmpeg gives the bext originator under its own tag name, encoded_by.
  EXPECT_EQ(tags["encoded_by"], m["bext"]["originator"]);
  EXPECT_EQ(tags["originator_reference"], m["bext"]["originatorReference"]);
  EXPECT_EQ(tags["date"], m["bext"]["originationDate"]);
  // ffprobe writes tag values as strings, so the number is turned into text before the comparison.
  EXPECT_EQ(tags["time_reference"], std::to_string(m["bext"]["timeReference"].get<int>()));
  // The tag has a two-character prefix and upper case digits, while info writes lower case, so the
  // digits are spelled out here instead of being compared with m.
  EXPECT_EQ(tags["umid"].get<std::string>().substr(2),
            "000102030405060708090A0B0C0D0E0F101112131415161718191A1B1C1D1E1F");
  EXPECT_EQ(tags["title"], m["info"]["title"]);
  EXPECT_EQ(tags["artist"], m["info"]["artist"]);
  // ffprobe shows the cue points as chapters, the label as the title.
  const nlohmann::json& chapters = probe["chapters"];
  // Stops the test on a different count, since the loop indexes both lists with the same i.
  ASSERT_EQ(chapters.size(), m["cue"]["points"].size());
  for (std::size_t i = 0; i < chapters.size(); ++i) {
    // A chapter's start is in units of its time base, not in seconds; for this file that unit is
    // one sample, so it equals the cue position.
    EXPECT_EQ(chapters[i]["start"], m["cue"]["points"][i]["position"]);
  }
  EXPECT_EQ(chapters[0]["tags"]["title"], m["cue"]["points"][0]["label"]);

  const nlohmann::json media = peerJson("mediainfo --Output=JSON " + q(path));
  // mediainfo lists the general track first and the audio track after it; the loudness values are
  // found under the audio track's extra fields.
  const nlohmann::json& general = media["media"]["track"][0];
  const nlohmann::json& audio = media["media"]["track"][1];
  EXPECT_EQ(general["Description"], m["bext"]["description"]);
  EXPECT_EQ(general["Comment"], m["info"]["comment"]);  // mediainfo too reads the Latin-1 é
  EXPECT_EQ(general["Title"], m["info"]["title"]);
  // stod reads the leading number and ignores text after it, so a unit behind the value would not
  // matter.
  EXPECT_EQ(std::stod(audio["extra"]["LoudnessValue"].get<std::string>()), m["bext"]["loudnessValue"]);
  EXPECT_EQ(std::stod(audio["extra"]["LoudnessRange"].get<std::string>()), m["bext"]["loudnessRange"]);
}

TEST(InfoMetadata, TheTextShowsTheFieldsInWords) {
  ScratchDir scratch;
  writeFile(scratch.path("b.wav"), broadcastFile());
  const CommandResult run = varnhost("info " + q(scratch.path("b.wav")));
  ASSERT_EQ(run.status, 0) << run.err;
  // Fragments that span several lines also fix the indentation and the order of the fields, which
  // a search for single values would not.
  for (const char* line :
       {"  metadata:\n    bext (block 0):\n      description: Take one\n",
        "      time reference: 16000 (00:00:02.000)\n", "      loudness value: -23.0\n",
        "    info (block 1):\n      title: Song\n      artist: Band\n      comment: Café\n",
        "      points: 2\n        1. id 1, position 4000 (00:00:00.500), label Verse, note first\n",
        "        1. channel index 1, interleave index 1, name Boom\n",
        "        1. cue id 7, type forward, start 100, end 200, fraction 0, play count infinite\n"}) {
    EXPECT_NE(run.out.find(line), std::string::npos) << line << "\nin\n" << run.out;
  }
  // Empty texts (the originator reference here is set; the iXML has no CIRCLED) are not shown as blank lines.
  EXPECT_EQ(run.out.find(": \n"), std::string::npos) << run.out;
}

TEST(InfoMetadata, FfmpegsBextAndInfoTagsReadBack) {
  requireTool("ffmpeg");
  ScratchDir scratch;
  const auto path = scratch.path("f.wav");
  // The time reference of 96000 at 48000 Hz gives the 2 seconds expected below. The bext chunk is
  // written only because of -write_bext 1; title, artist and comment go to the INFO list.
  const CommandResult made = runCommand(
      "ffmpeg -nostdin -loglevel error -f lavfi -i sine=frequency=440:duration=1:sample_rate=48000 -write_bext 1 "
      "-metadata description=Interview -metadata originator=Deck -metadata time_reference=96000 "
      "-metadata title=Talk -metadata artist=Host -metadata comment=Raw " +
      q(path));
  ASSERT_EQ(made.status, 0) << made.err;
  const nlohmann::json m = fileInfo(path)["metadata"];
  EXPECT_EQ(m["bext"]["description"], "Interview");
  EXPECT_EQ(m["bext"]["originator"], "Deck");
  EXPECT_EQ(m["bext"]["timeReferenceTime"], "00:00:02.000");
  EXPECT_EQ(m["info"]["title"], "Talk");
  EXPECT_EQ(m["info"]["artist"], "Host");
  EXPECT_EQ(m["info"]["comment"], "Raw");
  // rfind with position 0 tests for a prefix, so the version that FFmpeg appends to its name is
  // left open.
  EXPECT_EQ(m["info"]["software"].get<std::string>().rfind("Lavf", 0), 0u);
}

// id is the four-character chunk id written to the file, and kind is the key its entry is expected
// under in the JSON.
struct MalformedCase {
  const char* name;
  const char* id;
  Bytes payload;
  const char* kind;
  const char* why;  // a part of the reason shown
};

TEST(InfoMetadata, AMalformedChunkIsShownWithWhyAndTheListingGoesOn) {
  // Each payload breaks one rule. The cue chunk counts 1000 points but has bytes for one (4 + 24);
  // the smpl payload is exactly its 36 fixed bytes, so it holds no loop, and its claimed loops at
  // 24 bytes each would not fit in 32 bits; the INFO tag claims far more than the single byte that
  // is there.
  const std::vector<MalformedCase> cases = {
      {"bext shorter than its fixed fields", "bext", filled(100), "bext", "the fixed fields of a bext chunk"},
      {"cue counting more points than it holds", "cue ", concat({le32(1000), cuePoint(1, 0)}), "cue",
       "counts 1000 cue points but holds 1"},
      {"cue without a count", "cue ", Bytes{1, 0}, "cue", "the count of cue points"},
      {"INFO tag claiming more than the list", "LIST",
       concat({text("INFO"), idBytes("INAM"), le32(0xFFFFFF00), text("x")}), "info", "subchunk 'INAM'"},
      {"smpl counting loops it does not hold", "smpl", concat({filled(28), le32(0xFFFFFFFF), le32(0)}), "smpl",
       "counts 4294967295 loops but holds 0"},
      {"inst cut short", "inst", Bytes{60, 0}, "inst", "the fields of an inst chunk"},
      {"iXML that is not XML", "iXML", text("<BWFXML><PROJECT>x</BWFXML>"), "ixml", "its XML does not parse"},
      {"iXML without its root", "iXML", text("<OTHER/>"), "ixml", "no BWFXML element"},
      {"a list without a type", "LIST", text("IN"), "list", "the list type"},
  };
  ScratchDir scratch;
  for (const MalformedCase& c : cases) {
    SCOPED_TRACE(c.name);
    const auto path = scratch.path("m.wav");
    // The bad chunk comes first, which makes it block 0 and proves that the good list behind it is
    // still reached.
    WavBuilder()
        .chunk("fmt ", fmtPayload(1, 1, 8000, 2, 16))
        .chunk(c.id, c.payload)
        .chunk("LIST", infoList())
        .chunk("data", filled(16))
        .write(path);
    // A malformed chunk is reported in the output and is not an error of the command, so the
    // status stays 0.
    const CommandResult json = varnhost("info --json " + q(path));
    ASSERT_EQ(json.status, 0) << json.err;
    const nlohmann::json info = nlohmann::json::parse(json.out);
    // Must stop the test when the key is absent, because operator[] on a const json has no defined
    // result for a missing key.
    ASSERT_TRUE(info["metadata"].contains(c.kind)) << info["metadata"];
    const nlohmann::json& entry = info["metadata"][c.kind];
    EXPECT_EQ(entry["block"], 0);
    EXPECT_NE(entry["malformed"].get<std::string>().find(c.why), std::string::npos) << entry;
    // The next chunk is decoded all the same, under its own key or with the second's suffix.
    const std::string next = std::string(c.kind) == "info" ? "info-2" : "info";
    EXPECT_EQ(info["metadata"][next]["title"], "Song");
    // The malformed chunk still counts as a block beside the good list.
    EXPECT_EQ(info["blocks"].size(), 2u);

    const CommandResult listing = varnhost("info " + q(path));
    ASSERT_EQ(listing.status, 0) << listing.err;
    EXPECT_NE(listing.out.find("      malformed: "), std::string::npos) << listing.out;
  }
}

}  // namespace
}  // namespace varntest
