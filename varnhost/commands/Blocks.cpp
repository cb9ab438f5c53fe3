// varnhost blocks: the metadata blocks the plug-in lists for a file, and the bytes of one of them.
#include <algorithm>
#include <iostream>
#include <memory>
#include <optional>
#include <vector>

#include "BlockListing.h"
#include "ExportOptions.h"
#include "host/HostSession.h"
#include "host/OpenedFile.h"
#include "host/OutputFile.h"
#include "host/StandardStreams.h"

namespace varnhost {

namespace {

// Blocks are copied through one buffer of this size, so a large block never needs its whole size in memory.
constexpr std::int64_t kPieceBytes = std::int64_t{1} << 20;

struct BlocksArgs {
  std::string path;
  // Either empty, which means list the blocks, or exactly two values: the option is declared with
  // expected(2), and blocks() reads [0] and [1] on the strength of that.
  std::vector<std::string> extract;  // INDEX OUT
  bool payload = false;
  bool json = false;
};

// The 8 bytes of id and size a preserved chunk's block starts with, before the chunk's payload.
constexpr std::int64_t kChunkHeaderBytes = 8;

// Matches the index stored in the block, not its position in the list, and gives nullptr when none
// matches. The pointer leads into the file's own list, so it must not outlive that.
const ListedBlock* findBlock(const OpenedFile& file, std::int32_t index) {
  for (const ListedBlock& block : file.info().blocks) {
    if (block.index == index) return &block;
  }
  return nullptr;
}

void listBlocks(OpenedFile& file) {
  for (const ListedBlock& block : file.info().blocks) {
    std::cout << block.index << '\t';
    if (block.type == kXmpBlockType) {
      std::cout << "xmp";
    } else if (block.type == kPreservedChunkBlockType) {
      std::cout << "chunk '" << chunkId(file, block) << "'";
    } else {
      std::cout << block.type;
    }
    // A placement of exactly 0.5 counts as after; the number itself is printed too, so nothing is
    // lost by the rounding to two words.
    std::cout << '\t' << block.size << " bytes\t" << (block.placement < 0.5 ? "before" : "after")
              << " the samples (placement " << block.placement << ")\n";
  }
}

// Checks the index and finds the block before it creates the output, so a mistyped or unlisted
// index ends the command without touching OUT.
int extractBlock(OpenedFile& file, const std::string& path, const std::string& indexText, const std::string& out,
                 bool payloadOnly) {
  std::int32_t index = 0;
  try {
    std::size_t used = 0;
    // stoi stops at the first character it cannot use: "3x" gives 3 with used at 1 of 2
    // characters, which the next line rejects. An index too large for int throws out_of_range,
    // also a logic_error, and so gets the same message.
    index = std::stoi(indexText, &used);
    if (used != indexText.size()) throw std::invalid_argument(indexText);
  } catch (const std::logic_error&) {
    throw UsageError("--extract: the block index '" + indexText + "' is not a number");
  }
  const ListedBlock* block = findBlock(file, index);
  if (block == nullptr) {
    std::cerr << "varnhost: " << path << " lists no metadata block " << index << '\n';
    return kExitRefused;
  }
  // An XMP block is its packet already; a preserved chunk's payload follows its header.
  const bool skipHeader = payloadOnly && block->type == kPreservedChunkBlockType;
  // The min keeps the start inside the block: a chunk block of 5 bytes starts at 5, and the loop
  // then writes nothing.
  const std::int64_t first = skipHeader ? std::min(kChunkHeaderBytes, block->size) : 0;
  OutputFile output(out);
  std::vector<char> piece(
      static_cast<std::size_t>(std::min(kPieceBytes, std::max<std::int64_t>(block->size - first, 0))));
  // With a size of 2,500,000 and first at 8, the pieces are 1,048,576, 1,048,576 and 402,840
  // bytes. Offsets count from the start of the block, header included.
  for (std::int64_t done = first; done < block->size;) {
    const std::int64_t n = std::min(kPieceBytes, block->size - done);
    if (const std::int32_t result = file.readMetadataBlock(index, done, n, piece.data()); result != 0) {
      return exitCodeOf(result, "reading metadata block " + std::to_string(index) + " of", path);
    }
    output.write(piece.data(), static_cast<std::size_t>(n));
    done += n;
  }
  return kExitOk;
}

int blocks(const GlobalOptions& options, const BlocksArgs& args) {
  // Comes before the plug-in is loaded and the output opened, since opening an output that is also
  // the input could destroy what is to be read.
  if (!args.extract.empty()) refuseOutputOverInput(args.path, args.extract[1]);
  const InputPath input(args.path);
  HostSession session(options.pluginPath);
  OpenedFile file(session, input.path());
  if (!file.isOpen()) return openRefused(session, file.result(), input.path(), input.shown());
  if (args.extract.empty()) {
    if (args.json) {
      writeBlocksJson(std::cout, file);
      std::cout << '\n';
    } else {
      listBlocks(file);
    }
    return kExitOk;
  }
  return extractBlock(file, input.shown(), args.extract[0], args.extract[1], args.payload);
}

const CommandRegistration kBlocks{
    "blocks", [](CLI::App& app, const GlobalOptions& options, int& exitCode) {
      auto* cmd = app.add_subcommand("blocks", "list a file's metadata blocks, or write the bytes of one of them");
      // Shared because the parser fills it and the callback reads it after this lambda has
      // returned; the callback's copy keeps it alive.
      auto args = std::make_shared<BlocksArgs>();
      cmd->add_option("FILE", args->path, "the file to open; - reads standard input")->required();
      CLI::Option* extract = cmd->add_option("--extract", args->extract,
                                             "write the bytes of block INDEX to the file OUT (- for standard output)")
                                 ->expected(2)
                                 ->type_name("INDEX OUT");
      cmd->add_flag("--payload", args->payload,
                    "with --extract: a preserved chunk's payload alone, without its 8 bytes of id and size")
          ->needs(extract);
      cmd->add_flag("--json", args->json, "list the blocks as one JSON array (index, kind, id, placement, size, type)")
          ->excludes("--extract");
      cmd->callback([&options, &exitCode, args] { exitCode = blocks(options, *args); });
    }};

}  // namespace
}  // namespace varnhost
