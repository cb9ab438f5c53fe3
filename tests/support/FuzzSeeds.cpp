/*
 * Builds WAV files in memory, both well-formed and damaged, as named starting inputs for a fuzzer.
 * Each seed chains calls on a WavBuilder, which lays the chunks out in the order of the calls, and
 * takes the finished file from bytes(); samples fills the data chunks. The small set varies sample
 * formats, chunk orders and size fields, while the large set repeats simple chunks until the files
 * reach megabytes. Nothing is random or shared between calls, so every run gives the same seeds.
 */
#include "FuzzSeeds.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

namespace varntest {

namespace {

// How samples encodes a value. kInteger takes its width from itemBytes; kFloat is a float of 4 or
// 8 bytes with full scale at 1.0; the two legacy kinds are 4-byte floats whose full scale is that
// of a 16-bit or 24-bit integer.
enum class Item { kInteger, kFloat, kLegacy16, kLegacy24 };

// Samples that reach both ends of the range and change sign: every eighth frame is full scale.
Bytes samples(std::size_t frames, unsigned channels, unsigned itemBytes, Item item = Item::kInteger) {
  Bytes out;
  for (std::size_t f = 0; f < frames; ++f) {
    // Channels are interleaved: all items of one frame come before the next frame, so the result
    // has frames * channels * itemBytes bytes.
    for (unsigned c = 0; c < channels; ++c) {
      // Each channel starts three steps further along the sine, so mixed-up channels show in the
      // values.
      double x = std::sin(static_cast<double>(f + 3 * c) * 0.7);
      // Even channels get the positive end and odd ones the negative: frame 0 of a stereo seed is
      // 1.0 on the left and -1.0 on the right. A mono seed therefore meets only the positive end
      // here.
      if (f % 8 == 0) x = c % 2 == 0 ? 1.0 : -1.0;
      Bytes encoded;
      if (item == Item::kInteger && itemBytes == 1) {
        // WAV stores 8-bit samples unsigned around 128, unlike the wider integers: 0 becomes 128,
        // 1.0 becomes 255 and -1.0 becomes 1.
        encoded = {static_cast<std::uint8_t>(std::clamp(std::lround(x * 127) + 128, 0L, 255L))};
      } else if (item == Item::kInteger) {
        // Half the range of the integer type: 32768 for 2 bytes, 8388608 for 3.
        const double full = std::ldexp(1.0, static_cast<int>(8 * itemBytes - 1));
        const double v = std::clamp(std::nearbyint(x * full), -full, full - 1);
        const auto bits = static_cast<std::uint64_t>(static_cast<std::int64_t>(v));
        // Writes the low byte first, as WAV requires. For 2 bytes, -32768 has the low 16 bits
        // 0x8000 and is stored as 00 80.
        for (unsigned i = 0; i < itemBytes; ++i) encoded.push_back(static_cast<std::uint8_t>(bits >> (8 * i)));
      } else if (itemBytes == 8) {
        // Reached by the kinds other than kInteger; all of them are written as a plain double at
        // this width, without the legacy scale.
        encoded = le64(std::bit_cast<std::uint64_t>(x));
      } else {
        // The legacy values are scaled but not clamped, so 1.0 becomes exactly 32768.0 or
        // 8388608.0, one step above the largest integer of that size. A float holds both exactly.
        const double scale = item == Item::kLegacy16 ? 32768.0 : item == Item::kLegacy24 ? 8388608.0 : 1.0;
        encoded = le32(std::bit_cast<std::uint32_t>(static_cast<float>(x * scale)));
      }
      out.insert(out.end(), encoded.begin(), encoded.end());
    }
  }
  return out;
}

// A "fmt " payload with format tag 1. The bytes are those that one sample occupies and the bits
// those it declares, so they can differ, as in the seed with 12 bits in 2 bytes. The block size is
// their product with the channels: 2 channels of 2 bytes give 4.
Bytes pcm(std::uint16_t channels, std::uint32_t rate, std::uint16_t bytes, std::uint16_t bits) {
  return fmtPayload(1, channels, rate, static_cast<std::uint16_t>(channels * bytes), bits);
}

// n must not exceed the size. prefix and suffix with the same n split the bytes without loss,
// which is how one run of samples is spread over two data chunks.
Bytes prefix(const Bytes& bytes, std::size_t n) { return Bytes(bytes.begin(), bytes.begin() + static_cast<long>(n)); }
Bytes suffix(const Bytes& bytes, std::size_t n) { return Bytes(bytes.begin() + static_cast<long>(n), bytes.end()); }

}  // namespace

std::vector<FuzzSeed> fuzzSeeds() {
  // 32 stereo frames of 16 bits, 128 bytes in all; most seeds share it, so they differ only in the
  // structure around it.
  const Bytes s16 = samples(32, 2, 2);
  // 12 bytes, an even length, so the chunk holding it needs no pad byte.
  const Bytes xmp = {'<', 'x', ':', 'x', 'm', 'p', 'm', 'e', 't', 'a', '/', '>'};
  // Some sizes are chosen to the byte. A RIFF size of 4 + 8 + 16 covers the form type and the "fmt
  // " chunk, which leaves the data chunk outside. A size of 36 adds an 8-byte data header with
  // nothing behind it, although 128 bytes follow. In the "ds64" that wraps, ~7 is 2^64 - 8, so
  // adding the 8 bytes of a chunk header gives 0 in 64 bits. chunkWithSize declares a size apart
  // from the payload, and 0xFFFFFFFF in RF64 sends the reader to "ds64" for the real one.
  return {
      {"pcm16-stereo-plain", WavBuilder().chunk("fmt ", pcm(2, 44100, 2, 16)).chunk("data", s16).bytes()},
      {"pcm8-mono", WavBuilder().chunk("fmt ", pcm(1, 8000, 1, 8)).chunk("data", samples(33, 1, 1)).bytes()},
      {"pcm24-extensible", WavBuilder()
                               .chunk("fmt ", fmtExtensible(2, 48000, 6, 24, 24, 0x3, kSubFormatPCM))
                               .chunk("data", samples(16, 2, 3))
                               .bytes()},
      {"pcm20-extensible", WavBuilder()
                               .chunk("fmt ", fmtExtensible(2, 48000, 6, 20, 20, 0x3, kSubFormatPCM))
                               .chunk("data", samples(16, 2, 3))
                               .bytes()},
      {"pcm32-plain", WavBuilder().chunk("fmt ", pcm(2, 48000, 4, 32)).chunk("data", samples(16, 2, 4)).bytes()},
      {"pcm32-extensible-valid24", WavBuilder()
                                       .chunk("fmt ", fmtExtensible(2, 48000, 8, 32, 24, 0x3, kSubFormatPCM))
                                       .chunk("data", samples(16, 2, 4))
                                       .bytes()},
      {"pcm64-plain", WavBuilder().chunk("fmt ", pcm(1, 48000, 8, 64)).chunk("data", samples(16, 1, 8)).bytes()},
      {"float32-plain", WavBuilder()
                            .chunk("fmt ", fmtPayload(3, 2, 48000, 8, 32))
                            .chunk("fact", le32(16))
                            .chunk("data", samples(16, 2, 4, Item::kFloat))
                            .bytes()},
      {"float64-extensible", WavBuilder()
                                 .chunk("fmt ", fmtExtensible(2, 96000, 16, 64, 64, 0x3, kSubFormatFloat))
                                 .chunk("data", samples(16, 2, 8, Item::kFloat))
                                 .bytes()},
      {"legacy-16-8", WavBuilder()
                          .chunk("fmt ", fmtPayloadWithExtra(1, 2, 44100, 8, 32, {0x01, 0x00}))
                          .chunk("data", samples(16, 2, 4, Item::kLegacy16))
                          .bytes()},
      {"legacy-24-0", WavBuilder()
                          .chunk("fmt ", fmtPayload(1, 2, 44100, 8, 24))
                          .chunk("data", samples(16, 2, 4, Item::kLegacy24))
                          .bytes()},
      {"bformat-integer-4ch", WavBuilder()
                                  .chunk("fmt ", fmtExtensible(4, 48000, 8, 16, 16, 0, kSubFormatAmbisonicPCM))
                                  .chunk("data", samples(8, 4, 2))
                                  .bytes()},
      {"bformat-float-5ch", WavBuilder()
                                .chunk("fmt ", fmtExtensible(5, 48000, 20, 32, 32, 0, kSubFormatAmbisonicFloat))
                                .chunk("data", samples(8, 5, 4, Item::kFloat))
                                .bytes()},
      {"surround-6ch-extensible", WavBuilder()
                                      .chunk("fmt ", fmtExtensible(6, 48000, 12, 16, 16, 0x3F, kSubFormatPCM))
                                      .chunk("data", samples(8, 6, 2))
                                      .bytes()},
      {"rf64-ds64-with-table", WavBuilder("RF64")
                                   .riffSize(0xFFFFFFFF)
                                   .chunk("ds64", ds64Payload(0, s16.size(), 32, {{"LIST", 6}}))
                                   .chunk("fmt ", pcm(2, 44100, 2, 16))
                                   .chunkWithSize("LIST", 0xFFFFFFFF, {'I', 'N', 'F', 'O', 'a', 'b'})
                                   .chunkWithSize("data", 0xFFFFFFFF, s16)
                                   .bytes()},
      {"rf64-without-ds64",
       WavBuilder("RF64").chunk("fmt ", pcm(2, 44100, 2, 16)).chunkWithSize("data", 0xFFFFFFFF, s16).bytes()},
      {"two-data-chunks", WavBuilder()
                              .chunk("fmt ", pcm(2, 44100, 2, 16))
                              .chunk("data", prefix(s16, 40))
                              .chunk("data", suffix(s16, 40))
                              .bytes()},
      {"odd-chunk-padded",
       WavBuilder().chunk("fmt ", pcm(2, 44100, 2, 16)).chunk("odd ", {'a', 'b', 'c'}).chunk("data", s16).bytes()},
      {"odd-chunk-unpadded", WavBuilder()
                                 .chunk("fmt ", pcm(2, 44100, 2, 16))
                                 .chunk("odd ", {'a', 'b', 'c'}, PadByte::kNone)
                                 .chunk("data", s16)
                                 .bytes()},
      {"metadata-blocks", WavBuilder()
                              .chunk("fmt ", pcm(2, 44100, 2, 16))
                              .chunk("_PMX", xmp)
                              .chunk("JUNK", filled(6))
                              .chunk("_PMX", {})
                              .chunk("data", s16)
                              .chunk("cue ", filled(5, 7))
                              .bytes()},
      {"fmt-after-data", WavBuilder().chunk("data", s16).chunk("fmt ", pcm(2, 44100, 2, 16)).bytes()},
      {"chunk-past-riff-size",
       WavBuilder().riffSize(4 + 8 + 16).chunk("fmt ", pcm(2, 44100, 2, 16)).chunk("data", s16).bytes()},
      {"pcm12-in-2-bytes", WavBuilder().chunk("fmt ", pcm(1, 8000, 2, 12)).chunk("data", samples(8, 1, 2)).bytes()},
      {"truncated-data", WavBuilder().chunk("fmt ", pcm(2, 44100, 2, 16)).chunkWithSize("data", 100000, s16).bytes()},
      {"mulaw", WavBuilder().chunk("fmt ", fmtPayload(7, 1, 8000, 1, 8)).chunk("data", filled(16)).bytes()},
      {"unknown-tag", WavBuilder().chunk("fmt ", fmtPayload(0x1234, 1, 8000, 1, 8)).chunk("data", filled(16)).bytes()},
      {"fmt-14-bytes",
       WavBuilder().chunk("fmt ", prefix(pcm(1, 8000, 2, 16), 14)).chunk("data", samples(8, 1, 2)).bytes()},
      {"no-data-chunk", WavBuilder().chunk("fmt ", pcm(2, 44100, 2, 16)).bytes()},
      {"not-wave", WavBuilder("RIFF", "AVI ").chunk("fmt ", pcm(2, 44100, 2, 16)).bytes()},
      {"data-size-unknown", WavBuilder()
                                .riffSize(0xFFFFFFFF)
                                .chunk("fmt ", pcm(2, 44100, 2, 16))
                                .chunkWithSize("data", 0xFFFFFFFF, s16)
                                .bytes()},
      {"header-unfinished",
       WavBuilder().riffSize(0).chunk("fmt ", pcm(2, 44100, 2, 16)).chunkWithSize("data", 0, s16).bytes()},
      {"zeros-after-data",
       WavBuilder().chunk("fmt ", pcm(2, 44100, 2, 16)).chunk("data", s16).raw(filled(4096)).bytes()},
      {"rf64-sizes-never-fixed", WavBuilder("RF64")
                                     .riffSize(0xFFFFFFFF)
                                     .chunk("ds64", ds64Payload(0, 0, 0))
                                     .chunk("fmt ", pcm(2, 44100, 2, 16))
                                     .chunkWithSize("data", 0xFFFFFFFF, s16)
                                     .bytes()},
      {"riff-size-of-an-empty-file",
       WavBuilder().riffSize(36).chunk("fmt ", pcm(2, 44100, 2, 16)).chunkWithSize("data", 0, s16).bytes()},
      {"empty-data-then-chunks", WavBuilder()
                                     .riffSize(0)
                                     .chunk("fmt ", pcm(2, 44100, 2, 16))
                                     .chunk("data", {})
                                     .raw(filled(16))
                                     .chunk("LIST", concat({idBytes("INFO"), idBytes("ISFT"), le32(2), {'w', 0}}))
                                     .chunkWithSize("bext", 602, filled(40))
                                     .bytes()},
      {"pad-byte-not-zero", WavBuilder()
                                .chunk("fmt ", pcm(2, 44100, 2, 16))
                                .chunk("abcd", {1, 2, 3}, PadByte::kNone)
                                .raw({0xFF})
                                .chunk("data", s16)
                                .bytes()},
      {"ds64-size-wrapping", WavBuilder("RF64")
                                 .riffSize(0xFFFFFFFF)
                                 .chunk("ds64", concat({le64(0), le64(~std::uint64_t{7})}))
                                 .chunk("fmt ", pcm(2, 44100, 2, 16))
                                 .chunk("data", {1, 2, 3, 4})
                                 .chunkWithSize("data", 0xFFFFFFFF, {5, 6, 7, 8})
                                 .bytes()},
  };
}

// These seeds are about the amount of work: each has a structure that costs far too much if
// handling one chunk takes time that grows with the number of chunks or table entries before it.
std::vector<FuzzSeed> largeFuzzSeeds() {
  const Bytes fmt = pcm(2, 44100, 2, 16);
  // One stereo frame of 16 bits, 4 bytes, the smallest data chunk that holds a whole frame.
  const Bytes frame = samples(1, 2, 2);

  WavBuilder dataChunks;
  dataChunks.riffSize(0xFFFFFFFF).chunk("fmt ", fmt);
  // Each chunk takes 12 bytes, 8 of header and 4 of data, so the run is 3.6 MB long and has only
  // one frame per chunk.
  for (int i = 0; i < 300000; ++i) dataChunks.chunk("data", frame);

  WavBuilder metadataChunks;
  metadataChunks.chunk("fmt ", fmt).chunk("data", samples(64, 2, 2));
  // The two ids alternate, so neighbouring chunks never have the same id. The 2-byte payloads need
  // no padding, which makes 10 bytes per chunk and 3.5 MB in all.
  for (int i = 0; i < 350000; ++i) metadataChunks.chunk(i % 2 == 0 ? "abcd" : "_PMX", {'x', 'y'});

  // Zero bytes read as chunk headers of id 0 and size 0: each one is passed over, 8 bytes at a time.
  WavBuilder zeroRun;
  // 3 << 20 bytes are 393216 empty headers of 8 bytes. The "LIST" chunk behind them is reached
  // only by a reader that walks the whole run.
  zeroRun.chunk("fmt ", fmt).chunk("data", samples(64, 2, 2)).raw(filled(3u << 20)).chunk("LIST", {1, 2, 3, 4});

  // The largest "ds64" the reader honours, its table full; the chunks after it are named by its last entries.
  std::vector<std::pair<std::string, std::uint64_t>> table;
  // The fixed part takes 28 bytes, three 64-bit sizes and a 32-bit entry count, and each entry
  // takes 12, a 4-byte id and a 64-bit size. (65536 - 28) / 12 is exactly 5459, so the payload
  // fills 65536 bytes with nothing left over.
  const std::size_t entries = (65536 - 28) / 12;
  // The ids repeat after 1000 entries, so the table holds duplicates.
  for (std::size_t i = 0; i < entries; ++i) table.push_back({"t" + std::to_string(i % 1000), 2});
  // Replaces the last entry, so the number of entries stays the same. No other entry has this id,
  // so a search from the front passes over all the others before it matches.
  table.back() = {"abcd", 2};
  WavBuilder fullTable("RF64");
  // The data size is 4 * 64 = 256 bytes, 64 stereo frames of 16 bits, and matches the samples
  // written below; the 32-bit fields hold 0xFFFFFFFF, so the sizes come from "ds64".
  fullTable.riffSize(0xFFFFFFFF)
      .chunk("ds64", ds64Payload(0, 4 * 64, 64, table))
      .chunk("fmt ", fmt)
      .chunkWithSize("data", 0xFFFFFFFF, samples(64, 2, 2));
  // Searching the table from the front for each of these chunks would take 20000 * 5459 steps,
  // about 109 million. Their real size is 2, the same as in the table, so both sources agree on
  // where the next chunk starts.
  for (int i = 0; i < 20000; ++i) fullTable.chunk("abcd", {'x', 'y'});

  return {{"large-many-data-chunks", dataChunks.bytes()},
          {"large-many-metadata-chunks", metadataChunks.bytes()},
          {"large-zero-run", zeroRun.bytes()},
          {"large-full-ds64-table", fullTable.bytes()}};
}

}  // namespace varntest
