// varnhost convert: a file the plug-in reads into a new file it writes, keeping what the user does not change:
// the sample type and large-file mode the plug-in reported for the source, the channel labels, and every
// metadata block (XMP and preserved chunks) in its place before or after the sample data.
#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <vector>

#include "ExportOptions.h"
#include "host/HostSampleCodec.h"
#include "host/HostSession.h"
#include "host/OpenedFile.h"
#include "host/StandardStreams.h"

namespace varnhost {

namespace {

struct ConvertArgs {
  std::string input;
  std::string output;
  ExportOptions exportOptions;
  bool noMetadata = false;
};

// The export's format, serving the source's metadata blocks straight from the source file: the plug-in asks
// for each block in pieces, so no block needs its whole size in the host's memory.
class SourceBlocksFormat : public HostFormat {
 public:
  SourceBlocksFormat(OpenedFile& source, varnapi::MessageSink* sink, bool carryBlocks)
      : HostFormat(nullptr, sink), source_(source) {
    if (carryBlocks) listed_ = source.info().blocks;
  }

  std::int32_t getMetadataBlockCount() override { return static_cast<std::int32_t>(listed_.size()); }

  bool getMetadataBlockInfo(std::int32_t index, char* type, std::int64_t* size, double* placement) override {
    const ListedBlock* block = blockAt(index);
    if (block == nullptr) return false;
    const std::string& text = block->type.text();
    const std::size_t n = std::min<std::size_t>(text.size(), kMetadataTypeTextSize - 1);
    std::memcpy(type, text.data(), n);
    type[n] = '\0';
    *size = block->size;
    *placement = block->placement;
    return true;
  }

  bool getMetadataBlockBytes(std::int32_t index, void* destination, std::int64_t offset, std::int64_t length) override {
    const ListedBlock* block = blockAt(index);
    return block != nullptr && source_.readMetadataBlock(block->index, offset, length, destination) == 0;
  }

 private:
  const ListedBlock* blockAt(std::int32_t index) const {
    if (index < 0 || static_cast<std::size_t>(index) >= listed_.size()) return nullptr;
    return &listed_[static_cast<std::size_t>(index)];
  }

  OpenedFile& source_;
  std::vector<ListedBlock> listed_;
};

// Where source and target types are equal and the host handles the stored encoding on both sides, the stored
// bytes go across unchanged; the plug-in reads and writes the other types only as 32-bit float.
bool copiesStoredBytes(const OpenedFile& source, const ExportSession& target) {
  return source.readsStoredBytes() && target.hostEncodes() && source.sampleType() == target.sampleType();
}

// A source that cannot be read ends the conversion (main turns the error into exit code 1).
void readOrThrow(std::int32_t result, const std::string& path) {
  if (result != 0) throw std::runtime_error("reading " + path + " failed (result " + std::to_string(result) + ")");
}

int convert(const GlobalOptions& options, const ConvertArgs& args) {
  refuseOutputOverInput(args.input, args.output);
  const InputPath input(args.input);
  HostSession session(options.pluginPath);
  OpenedFile source(session, input.path());
  if (!source.isOpen()) return openRefused(session, source.result(), input.path(), input.shown());
  const OpenedFileInfo& info = source.info();
  if (info.channels < 1 || info.frames < 0) {
    throw std::runtime_error(input.shown() + ": the plug-in reported " + std::to_string(info.channels) +
                             " channels and " + std::to_string(info.frames) + " frames");
  }

  ExportTarget target{info.settingsText, info.sampleFormatCode};
  target.keepSettingsSampleType();
  applyExportOptions(args.exportOptions, target);

  SourceBlocksFormat format(source, &session.sink(), !args.noMetadata);
  format.sampleRate = info.sampleRate;
  format.sampleFormatCode = target.formatCode;
  format.channelCount = info.channels;
  for (const auto& [index, label] : info.labelCalls) format.channelLabels[index] = label;
  format.settingsText = target.settingsText;
  format.duration = info.frames;

  OutputPath output(args.output);
  ExportSession exportSession(session, output.path(), format, target.sampleType());
  const auto channels = static_cast<std::size_t>(info.channels);
  // The plug-in's reads stay on this thread; decoding and splitting into channels run beside its writes.
  std::array<FetchedFrames, kExportSlots> fetched;
  std::array<std::vector<float>, kExportSlots> floats;
  std::array<std::vector<std::byte>, kExportSlots> stored;
  ExportFeed feed;
  feed.fetch = [&](std::size_t slot, std::uint64_t first, std::uint64_t count) {
    if (copiesStoredBytes(source, exportSession)) {
      const std::uint64_t frameBytes = channels * exportSession.storedBytes();
      stored[slot].resize(count * frameBytes);
      readOrThrow(source.readStoredSamples(first * frameBytes, static_cast<std::int64_t>(stored[slot].size()),
                                           stored[slot].data()),
                  input.shown());
      return;
    }
    readOrThrow(source.fetchFrames(static_cast<std::int64_t>(first), static_cast<std::int64_t>(count), fetched[slot]),
                input.shown());
  };
  feed.prepare = [&](ExportSession::Block& block, std::size_t slot, std::uint64_t, std::uint64_t count) {
    if (copiesStoredBytes(source, exportSession)) {
      exportSession.prepareStored(block, stored[slot].data(), count);
      return count;
    }
    floats[slot].resize(count * channels);
    fetched[slot].toInterleaved(floats[slot].data());
    exportSession.prepareFloat(block, floats[slot].data(), count);
    return count;
  };
  return runExport(exportSession, output, static_cast<std::uint64_t>(info.frames), info.sampleRate, "convert", feed,
                   args.exportOptions.durable);
}

const CommandRegistration kConvert{
    "convert", [](CLI::App& app, const GlobalOptions& options, int& exitCode) {
      auto* cmd = app.add_subcommand("convert",
                                     "write a file the plug-in reads as a new file, of another sample type "
                                     "or large-file mode if asked");
      auto args = std::make_shared<ConvertArgs>();
      cmd->add_option("IN.wav", args->input, "the file to read; - reads standard input")->required();
      cmd->add_option("OUT.wav", args->output, "the file to write; - writes standard output")->required();
      addExportOptions(*cmd, args->exportOptions, {"the source's", "the source's"});
      cmd->add_flag("--no-metadata", args->noMetadata, "leave the metadata blocks behind");
      cmd->callback([&options, &exitCode, args] { exitCode = convert(options, *args); });
    }};

}  // namespace
}  // namespace varnhost
