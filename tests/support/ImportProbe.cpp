/*
 * Puts one file through the plug-in's import calls and collects a line of text for each answer
 * that differs from the wanted one. probeImport opens the file and runs opening() first; the other
 * steps need an open file, since they size their requests from its channels, frames and block
 * list. A step doesn't stop at a wrong answer but adds to the shared list `broken` and goes on, so
 * one run can report several.
 */
#include "ImportProbe.h"

#include <algorithm>
#include <cstdint>
#include <limits>

namespace varntest {

namespace {

using varnhost::OpenedFile;

// Counted in samples, not frames, so the float buffer stays near 256 KiB however many channels the
// file claims.
constexpr std::int64_t kMaxProbeSamples = 65536;
constexpr std::size_t kMostRepairMessages = 7;  // one for each rule of the scan
// A block larger than this is not read whole, but its edges are still checked.
constexpr std::int64_t kMaxProbeBlockBytes = 1 << 20;
constexpr std::size_t kMaxProbedBlocks = 64;
constexpr std::int64_t kInt64Max = std::numeric_limits<std::int64_t>::max();

class Probe {
 public:
  // Keeps references only, so the call and the file must outlive the probe.
  Probe(const varnhost::PluginCall& call, OpenedFile& file) : call_(call), file_(file) {}

  void expect(bool holds, const std::string& rule) {
    if (!holds) broken.push_back(rule);
  }
  void expectResult(std::int32_t actual, std::int32_t wanted, const std::string& what) {
    if (actual != wanted) {
      broken.push_back(what + ": result " + std::to_string(actual) + ", not " + std::to_string(wanted));
    }
  }
  // Any code but success will do here; expectResult is for answers where one exact code is wanted.
  void expectRefused(std::int32_t actual, const std::string& what) {
    if (actual == varnapi::kResultOk) broken.push_back(what + ": accepted");
  }

  // Ties the open result to the number of messages sent, then checks the file information that the
  // later steps rely on.
  void opening() {
    const std::int32_t r = file_.result();
    const std::size_t messages = file_.messages().size();
    if (r == varnapi::kResultOk) {
      // Only what the scan mended: one message a rule at most, none twice.
      std::vector<std::u16string> sorted = file_.messages();
      // Sorting a copy brings equal messages together, so adjacent_find sees a repeat wherever it
      // was sent.
      std::sort(sorted.begin(), sorted.end());
      expect(messages <= kMostRepairMessages && std::adjacent_find(sorted.begin(), sorted.end()) == sorted.end(),
             "an accepted open sent " + std::to_string(messages) + " messages, not one a repair");
    } else if (r == varnapi::kResultFailed) {
      expect(messages >= 1, "a refused open sent no message");
    } else if (r == varnapi::kResultUnsupportedFormat) {
      expect(messages == 1, "an unsupported layout sent " + std::to_string(messages) + " messages, not 1");
    } else {
      expect(false, "open result " + std::to_string(r) + " is none of 0, -1, 9");
    }
    if (!file_.isOpen()) return;
    expect(file_.accessFlags() == 0 || file_.accessFlags() == 3, "access flags " + std::to_string(file_.accessFlags()));
    // No host can use a file without channels or without a rate: such a file is refused, never opened.
    expect(file_.channels() > 0, "opened with " + std::to_string(file_.channels()) + " channels");
    expect(file_.info().sampleRate > 0, "opened with a sample rate of 0");
    expect(file_.frames() >= 0, "negative frame count " + std::to_string(file_.frames()));
    if (file_.readsStoredBytes())
      expect(file_.storedBytesPerSample() != 0, "stored access with an unknown format code");
  }

  // Reads inside the data succeed, a read across its end fails, both through the host's own path.
  void framesInRange() {
    const std::int64_t channels = file_.channels();
    const std::int64_t frames = file_.frames();
    if (channels < 1 || frames < 0) return;
    // Two channels give at most 32768 frames. Above 65536 channels the quotient is 0 and is raised
    // to one frame; an empty file still gives n = 0.
    const std::int64_t n = std::min(frames, std::max<std::int64_t>(1, kMaxProbeSamples / channels));
    // Room for one frame more than n, so that a read past the end that is wrongly carried out
    // still lands inside the buffer.
    std::vector<float> out(static_cast<std::size_t>((n + 1) * channels));
    if (n > 0) {
      expectResult(file_.readFrames(0, n, out.data()), varnapi::kResultOk, "reading the first frames");
      expectResult(file_.readFrames(frames - n, n, out.data()), varnapi::kResultOk, "reading the last frames");
    }
    // Only the last frame asked for lies outside: with 100 frames and n = 100 this asks for 101
    // from frame 0. In an empty file it asks for frame 0 alone.
    expectResult(file_.readFrames(frames - n, n + 1, out.data()), varnapi::kResultFailed,
                 "reading one frame past the end");
  }

  // The other kind of read than the access flags allow.
  void wrongKindOfRead() {
    if (file_.readsStoredBytes()) {
      // An empty file is asked for 0 frames, so the refusal has to come from the kind of access
      // and not from the range.
      expectResult(readSamples(0, std::min<std::int64_t>(file_.frames(), 1)), varnapi::kResultFailed,
                   "selector 7 on a stored type");
    } else {
      std::byte byte{};
      expectResult(file_.readStoredSamples(0, 1, &byte), varnapi::kResultNotSupported,
                   "selector 8 on a converted type");
    }
  }

  // Ranges no host should send: refused, without a crash, an overflow or a huge allocation.
  void hostileRanges() {
    if (!file_.readsStoredBytes()) {
      expectRefused(readSamples(0, -1), "selector 7 for -1 frames");
      // Without channels every range holds no bytes, and an empty range reads nothing wherever it starts.
      if (file_.channels() == 0) return;
      expectRefused(readSamples(0, std::int64_t{1} << 40), "selector 7 for 2^40 frames");
      // Cut to 32 bits this count would be 0, an empty range that passes.
      expectRefused(readSamples(0, std::int64_t{1} << 32), "selector 7 for 2^32 frames");
      expectRefused(readSamples(-1, 1), "selector 7 from frame -1");
      expectRefused(readSamples(kInt64Max, 1), "selector 7 from the largest frame");
      // The end, 2^63 - 2, still fits in 64 bits; the overflow comes when frames of more than one
      // byte are turned into bytes.
      expectRefused(readSamples(kInt64Max / 2, kInt64Max / 2), "selector 7 for an overflowing range");
      return;
    }
    std::byte bytes[16] = {};
    expectRefused(file_.readStoredSamples(0, -1, bytes), "selector 8 for -1 bytes");
    // Offset plus length wraps to 0 here, so a bounds check on the plain sum would let it through.
    expectRefused(file_.readStoredSamples(std::numeric_limits<std::uint64_t>::max(), 1, bytes),
                  "selector 8 from the largest offset");
    expectRefused(file_.readStoredSamples(0, 1, nullptr), "selector 8 without a destination");
  }

  // Probes the first listed blocks, at most 64, then two indexes at the edges of the range, which
  // must get the result for a missing block.
  void blocks() {
    const auto& listed = file_.info().blocks;
    for (std::size_t i = 0; i < std::min(listed.size(), kMaxProbedBlocks); ++i) block(listed[i]);
    std::byte byte{};
    expectResult(file_.readMetadataBlock(-1, 0, 1, &byte), varnapi::kResultNoSuchBlock, "block -1");
    expectResult(file_.readMetadataBlock(std::numeric_limits<std::int32_t>::max(), 0, 1, &byte),
                 varnapi::kResultNoSuchBlock, "block 2^31 - 1");
  }

  std::vector<std::string> broken;

 private:
  // Calls the plug-in directly with the file's handle instead of going through
  // OpenedFile::readFrames.
  std::int32_t readSamples(std::int64_t first, std::int64_t count) {
    varnhost::HostReadSamples request;  // no channel buffers: nothing may be written anywhere
    request.firstFrame = first;
    request.frameCount = count;
    return call_(7, file_.handle(), &request);
  }

  void block(const varnhost::ListedBlock& b) {
    const std::string name = "block " + std::to_string(b.index);
    expect(b.size >= 0, name + " has a negative size");
    expect(b.type == varnhost::kXmpBlockType || b.type == varnhost::kPreservedChunkBlockType,
           name + " has the type " + b.type.text());
    if (b.size < 0) return;
    // The spare byte gives an empty block a real destination too, so its reads are judged by their
    // range and not by a null pointer.
    std::vector<std::byte> bytes(static_cast<std::size_t>(std::min(b.size, kMaxProbeBlockBytes)) + 1);
    if (b.size <= kMaxProbeBlockBytes) {
      expectResult(file_.readMetadataBlock(b.index, 0, b.size, bytes.data()), varnapi::kResultOk, name + " read whole");
    }
    expectResult(file_.readMetadataBlock(b.index, b.size, 1, bytes.data()), varnapi::kResultBadArgument,
                 name + " read one byte past its end");
    expectRefused(file_.readMetadataBlock(b.index, -1, 1, bytes.data()), name + " read from offset -1");
    expectRefused(file_.readMetadataBlock(b.index, 0, -1, bytes.data()), name + " read for -1 bytes");
    // The wrapped sum of offset and length is -2, which a careless check would take to lie inside
    // the block.
    expectRefused(file_.readMetadataBlock(b.index, kInt64Max, kInt64Max, bytes.data()),
                  name + " read over an overflowing range");
    // In an empty block one byte is already out of range, so a refusal there would say nothing
    // about the null destination.
    if (b.size > 0) {
      expectRefused(file_.readMetadataBlock(b.index, 0, 1, nullptr), name + " read without a destination");
    }
  }

  const varnhost::PluginCall& call_;
  OpenedFile& file_;
};

}  // namespace

// The sink, the file and the probe are declared in this order because each is used by the next and
// must be destroyed after it. A file that is properly refused gives an empty list.
std::vector<std::string> probeImport(const varnhost::PluginCall& call, const std::string& path) {
  varnhost::HostMessageSink sink;
  OpenedFile file(call, sink, path);
  Probe probe(call, file);
  probe.opening();
  if (file.isOpen()) {
    probe.framesInRange();
    probe.wrongKindOfRead();
    probe.hostileRanges();
    probe.blocks();
  }
  return probe.broken;
}

}  // namespace varntest
