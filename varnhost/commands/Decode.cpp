// varnhost decode: every frame of a file as raw interleaved 32-bit float, native endian.
#include <algorithm>
#include <memory>
#include <stdexcept>
#include <vector>

#include "ExportOptions.h"
#include "host/HostSession.h"
#include "host/OpenedFile.h"
#include "host/OutputFile.h"
#include "host/Progress.h"

namespace varnhost {

namespace {

// Samples per chunk of output: big enough that each write(2) moves megabytes, small enough to stay in memory.
constexpr std::int64_t kChunkSamples = std::int64_t{1} << 21;

int decode(const GlobalOptions& options, const std::string& input, const std::string& output) {
  HostSession session(options.pluginPath);
  OpenedFile file(session, input);
  if (!file.isOpen()) return exitCodeOf(file.result(), "opening", input);
  const std::int64_t channels = file.channels();
  const std::int64_t frames = file.frames();
  if (channels < 1 || frames < 0) {
    throw std::runtime_error(input + ": the plug-in reported " + std::to_string(channels) + " channels and " +
                             std::to_string(frames) + " frames");
  }

  OutputFile out(output);
  const std::int64_t chunkFrames = std::max<std::int64_t>(1, kChunkSamples / channels);
  std::vector<float> chunk(static_cast<std::size_t>(std::min(chunkFrames, std::max<std::int64_t>(frames, 1)) * channels));
  Progress progress("decode", static_cast<std::uint64_t>(frames));
  for (std::int64_t done = 0; done < frames;) {
    const std::int64_t n = std::min(chunkFrames, frames - done);
    if (const std::int32_t result = file.readFrames(done, n, chunk.data()); result != 0) {
      return exitCodeOf(result, "reading frames " + std::to_string(done) + " to " + std::to_string(done + n) + " of",
                        input);
    }
    out.write(chunk.data(), static_cast<std::size_t>(n * channels) * sizeof(float));
    done += n;
    progress.update(static_cast<std::uint64_t>(done));
  }
  progress.finish();
  return kExitOk;
}

const CommandRegistration kDecode{"decode", [](CLI::App& app, const GlobalOptions& options, int& exitCode) {
  auto* cmd = app.add_subcommand("decode", "write every frame of a file as raw interleaved 32-bit float (native endian)");
  auto input = std::make_shared<std::string>();
  auto output = std::make_shared<std::string>();
  cmd->add_option("FILE", *input, "the file to decode")->required();
  cmd->add_option("OUT.f32", *output, "the raw float file to write")->required();
  cmd->callback([&options, &exitCode, input, output] { exitCode = decode(options, *input, *output); });
}};

}  // namespace
}  // namespace varnhost
