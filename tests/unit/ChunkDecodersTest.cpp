// The chunk decoders on every cut of a well-formed payload and on payloads with their counts and sizes set to
// the largest values: each either decodes or throws MalformedChunk, never reads past the payload (the sanitizer
// build runs this) and never sizes anything by a count from the file. Clock times and label names beside them.
#include <gtest/gtest.h>

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "host/ReadableUnits.h"
#include "metadata/ChunkDecoders.h"

namespace varnhost {

namespace {

using Bytes = std::vector<std::byte>;

void put32(Bytes& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::byte>(v >> (8 * i)));
}
void putText(Bytes& out, const std::string& text) {
  for (const char c : text) out.push_back(static_cast<std::byte>(c));
}
Bytes subchunk(const std::string& id, const std::string& body) {
  Bytes out;
  putText(out, id);
  put32(out, static_cast<std::uint32_t>(body.size()));
  putText(out, body);
  if (body.size() % 2 != 0) out.push_back(std::byte{0});
  return out;
}
Bytes join(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& part : parts) out.insert(out.end(), part.begin(), part.end());
  return out;
}
std::string le32(std::uint32_t v) {
  std::string s;
  for (int i = 0; i < 4; ++i) s += static_cast<char>(v >> (8 * i));
  return s;
}

struct DecoderCase {
  const char* name;
  std::function<void(const ChunkBytes&)> decode;
  Bytes payload;
  std::vector<std::size_t> countOffsets;  // 32-bit counts and sizes to set to 0xFFFFFFFF
};

std::vector<DecoderCase> decoderCases() {
  const TimeBase time{48000};
  Bytes bext(602, std::byte{'a'});
  putText(bext, "coding");
  Bytes cue;
  put32(cue, 2);
  for (std::uint32_t id : {1u, 2u}) {
    put32(cue, id);
    put32(cue, 0);
    putText(cue, "data");
    for (int i = 0; i < 3; ++i) put32(cue, 100 * id);
  }
  Bytes smpl;
  for (int i = 0; i < 7; ++i) put32(smpl, 0);
  put32(smpl, 1);
  put32(smpl, 0);
  for (int i = 0; i < 6; ++i) put32(smpl, 10);
  const Bytes info = join({subchunk("INAM", "Title"), subchunk("IART", "Artist")});
  const Bytes adtl = join({subchunk("labl", le32(1) + "Verse"), subchunk("note", le32(1) + "n"),
                           subchunk("ltxt", le32(1) + le32(10) + "rgn " + std::string(8, '\0') + "text")});
  Bytes ixml;
  putText(ixml, "<BWFXML><TAKE>1</TAKE><TRACK_LIST><TRACK><NAME>a</NAME></TRACK></TRACK_LIST></BWFXML>");
  Bytes xmp;
  putText(xmp, "<rdf:RDF xmlns:rdf=\"r\" xmlns:dc=\"d\"><dc:title><rdf:li>t</rdf:li></dc:title></rdf:RDF>");
  return {
      {"bext", [time](const ChunkBytes& b) { decodeBext(b, time); }, bext, {338, 342}},
      {"cue", [time](const ChunkBytes& b) { decodeCue(b, time); }, cue, {0, 4, 24}},
      {"smpl", [](const ChunkBytes& b) { decodeSampler(b); }, smpl, {28, 32}},
      {"inst", [](const ChunkBytes& b) { decodeInstrument(b); }, Bytes(7, std::byte{0x80}), {}},
      {"INFO", [](const ChunkBytes& b) { decodeInfoList(b); }, info, {4, 18}},
      {"adtl", [time](const ChunkBytes& b) { decodeAssociatedData(b, time); }, adtl, {4, 8, 12}},
      {"iXML", [](const ChunkBytes& b) { decodeIxml(b); }, ixml, {}},
      {"XMP", [](const ChunkBytes& b) { decodeXmp(b); }, xmp, {}},
  };
}

// Decodes, or says why not; anything else (another exception, a crash) fails the test.
void decodesOrIsMalformed(const DecoderCase& c, const Bytes& payload) {
  // A copy of exactly that length, so that the sanitizer sees a read one byte past it.
  const auto copy = std::make_unique<std::byte[]>(payload.size() + 1);
  std::copy(payload.begin(), payload.end(), copy.get());
  try {
    c.decode(ChunkBytes(std::span<const std::byte>(copy.get(), payload.size())));
  } catch (const MalformedChunk& why) {
    EXPECT_NE(std::string(why.what()), "");
  }
}

TEST(ChunkDecoders, EveryCutOfAWellFormedPayloadDecodesOrIsMalformed) {
  for (const DecoderCase& c : decoderCases()) {
    SCOPED_TRACE(c.name);
    EXPECT_NO_THROW(c.decode(ChunkBytes(c.payload)));
    for (std::size_t length = 0; length < c.payload.size(); ++length) {
      decodesOrIsMalformed(c, Bytes(c.payload.begin(), c.payload.begin() + static_cast<std::ptrdiff_t>(length)));
    }
  }
}

TEST(ChunkDecoders, TheLargestCountsAndSizesAreMalformedNotAllocations) {
  for (const DecoderCase& c : decoderCases()) {
    for (const std::size_t at : c.countOffsets) {
      SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(at));
      Bytes payload = c.payload;
      for (std::size_t i = 0; i < 4; ++i) payload[at + i] = std::byte{0xFF};
      decodesOrIsMalformed(c, payload);
    }
  }
}

TEST(ChunkDecoders, CountsBeyondThePayloadSayHowManyItHolds) {
  Bytes cue;
  put32(cue, 3);
  cue.resize(4 + 24 * 2);
  try {
    decodeCue(ChunkBytes(cue), TimeBase{});
    FAIL() << "a cue chunk counting 3 points in room for 2 decoded";
  } catch (const MalformedChunk& why) {
    EXPECT_EQ(std::string(why.what()), "it counts 3 cue points but holds 2");
  }
}

TEST(ReadableUnits, ClockTimesAndLabelNames) {
  struct Clock {
    std::uint64_t frames;
    std::uint32_t rate;
    const char* text;
  };
  const Clock clocks[] = {
      {0, 48000, "00:00:00.000"},
      {47999, 48000, "00:00:00.999"},  // rounded down, never up to the next
      {48000 * 3661 + 24000, 48000, "01:01:01.500"},
      {std::uint64_t{1} << 63, 48000, "53375995583:39:01.162"},
      {1, 3, "00:00:00.333"},
  };
  for (const Clock& c : clocks) EXPECT_EQ(clockTime(c.frames, c.rate), c.text) << c.frames;
  EXPECT_EQ(channelLabelName(100), "FL");
  EXPECT_EQ(channelLabelName(103), "LFE");
  EXPECT_EQ(channelLabelName(137), "Z");
  EXPECT_EQ(channelLabelName(0), "none");
  EXPECT_EQ(channelLabelName(999), "999");
}

}  // namespace
}  // namespace varnhost
