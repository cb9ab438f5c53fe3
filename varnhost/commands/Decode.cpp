// varnhost decode: every frame of a file as raw interleaved 32-bit float, native endian.
//
// The stages overlap: this thread asks the plug-in for one chunk after another (a handle serves one call at a
// time), two JobThreads take turns turning chunks into interleaved float, and one more writes the chunks in
// order, each once its float is ready. The output is larger than the input and the kernel's copy into the page
// cache is the largest part of the work, so with the stages apart the decode costs little more than the write.
#include <algorithm>
#include <array>
#include <future>
#include <memory>
#include <stdexcept>
#include <vector>

#include "ExportOptions.h"
#include "host/HostSession.h"
#include "host/JobThread.h"
#include "host/OpenedFile.h"
#include "host/OutputFile.h"
#include "host/Progress.h"
#include "host/StandardStreams.h"

namespace varnhost {

namespace {

// Samples per chunk: a write(2) of 1 MiB, small enough that a chunk passes between the stages in the cache.
constexpr std::int64_t kChunkSamples = std::int64_t{1} << 18;
constexpr std::size_t kDecoders = 2;
// The writer holds at most this many chunks (given, waiting for their float, or being written); the buffers go
// round in a ring one longer, so a buffer comes round again only after its chunk is written (JobThread.h).
constexpr std::size_t kWriterDepth = 4;
constexpr std::size_t kRing = kWriterDepth + 1;

int decode(const GlobalOptions& options, const std::string& inputArgument, const std::string& output) {
  refuseOutputOverInput(inputArgument, output);
  const InputPath inputPath(inputArgument);
  const std::string& input = inputPath.shown();
  HostSession session(options.pluginPath);
  OpenedFile file(session, inputPath.path());
  if (!file.isOpen()) return openRefused(session, file.result(), inputPath.path(), input);
  const std::int64_t channels = file.channels();
  const std::int64_t frames = file.frames();
  if (channels < 1 || frames < 0) {
    throw std::runtime_error(input + ": the plug-in reported " + std::to_string(channels) + " channels and " +
                             std::to_string(frames) + " frames");
  }

  OutputFile out(output);
  const std::int64_t chunkFrames = std::max<std::int64_t>(1, kChunkSamples / channels);
  std::array<FetchedFrames, kRing> fetched;
  std::array<std::vector<float>, kRing> decoded;
  for (auto& buffer : decoded) buffer.resize(static_cast<std::size_t>(std::min(chunkFrames, frames) * channels));
  // Declared after the buffers, so that every job has finished before a buffer goes.
  JobThread writer(kWriterDepth);
  std::array<JobThread, kDecoders> decoders{JobThread(kRing), JobThread(kRing)};

  Progress progress("decode", static_cast<std::uint64_t>(frames));
  for (std::int64_t done = 0, chunk = 0; done < frames; ++chunk) {
    const std::int64_t n = std::min(chunkFrames, frames - done);
    const auto slot = static_cast<std::size_t>(chunk) % kRing;
    if (const std::int32_t result = file.fetchFrames(done, n, fetched[slot]); result != 0) {
      return exitCodeOf(result, "reading frames " + std::to_string(done) + " to " + std::to_string(done + n) + " of",
                        input);
    }
    auto ready = std::make_shared<std::promise<void>>();
    decoders[static_cast<std::size_t>(chunk) % kDecoders].give([&fetched, &decoded, slot, ready] {
      try {
        fetched[slot].toInterleaved(decoded[slot].data());
        ready->set_value();
      } catch (...) {
        ready->set_exception(std::current_exception());
      }
    });
    const auto bytes = static_cast<std::size_t>(n * channels) * sizeof(float);
    writer.give([&decoded, &out, slot, bytes, decodedFloat = ready->get_future().share()] {
      decodedFloat.get();
      out.write(decoded[slot].data(), bytes);
    });
    done += n;
    progress.update(static_cast<std::uint64_t>(done));
  }
  for (JobThread& decoder : decoders) decoder.finish();
  writer.finish();
  progress.finish();
  return kExitOk;
}

const CommandRegistration kDecode{
    "decode", [](CLI::App& app, const GlobalOptions& options, int& exitCode) {
      auto* cmd =
          app.add_subcommand("decode", "write every frame of a file as raw interleaved 32-bit float (native endian)");
      auto input = std::make_shared<std::string>();
      auto output = std::make_shared<std::string>();
      cmd->add_option("FILE", *input, "the file to decode; - reads standard input")->required();
      cmd->add_option("OUT.f32", *output, "the raw float file to write; - writes standard output")->required();
      cmd->callback([&options, &exitCode, input, output] { exitCode = decode(options, *input, *output); });
    }};

}  // namespace
}  // namespace varnhost
