// varnhost blocks: the metadata blocks the plug-in lists for a file, and the bytes of one of them.
#include <algorithm>
#include <iostream>
#include <memory>
#include <optional>
#include <vector>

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
  std::vector<std::string> extract;  // INDEX OUT
};

const ListedBlock* findBlock(const OpenedFile& file, std::int32_t index) {
  for (const ListedBlock& block : file.info().blocks) {
    if (block.index == index) return &block;
  }
  return nullptr;
}

// A preserved chunk starts with its id: four bytes worth showing. Anything unprintable is shown as '?'.
std::string chunkId(OpenedFile& file, const ListedBlock& block) {
  if (block.type != kPreservedChunkBlockType || block.size < 4) return "";
  char id[4] = {};
  if (file.readBlockBytes(block.index, 0, 4, id) != 0) return "";
  std::string text(id, 4);
  for (char& c : text) {
    if (c < 0x20 || c > 0x7E) c = '?';
  }
  return text;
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
    std::cout << '\t' << block.size << " bytes\t" << (block.placement < 0.5 ? "before" : "after")
              << " the samples (placement " << block.placement << ")\n";
  }
}

int extractBlock(OpenedFile& file, const std::string& path, const std::string& indexText, const std::string& out) {
  std::int32_t index = 0;
  try {
    std::size_t used = 0;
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
  OutputFile output(out);
  std::vector<char> piece(static_cast<std::size_t>(std::min(kPieceBytes, std::max<std::int64_t>(block->size, 0))));
  for (std::int64_t done = 0; done < block->size;) {
    const std::int64_t n = std::min(kPieceBytes, block->size - done);
    if (const std::int32_t result = file.readBlockBytes(index, done, n, piece.data()); result != 0) {
      return exitCodeOf(result, "reading metadata block " + std::to_string(index) + " of", path);
    }
    output.write(piece.data(), static_cast<std::size_t>(n));
    done += n;
  }
  return kExitOk;
}

int blocks(const GlobalOptions& options, const BlocksArgs& args) {
  const InputPath input(args.path);
  HostSession session(options.pluginPath);
  OpenedFile file(session, input.path());
  if (!file.isOpen()) return openRefused(file.result(), input.path(), input.shown());
  if (args.extract.empty()) {
    listBlocks(file);
    return kExitOk;
  }
  return extractBlock(file, input.shown(), args.extract[0], args.extract[1]);
}

const CommandRegistration kBlocks{"blocks", [](CLI::App& app, const GlobalOptions& options, int& exitCode) {
  auto* cmd = app.add_subcommand("blocks", "list a file's metadata blocks, or write the bytes of one of them");
  auto args = std::make_shared<BlocksArgs>();
  cmd->add_option("FILE", args->path, "the file to open; - reads standard input")->required();
  cmd->add_option("--extract", args->extract, "write the bytes of block INDEX to the file OUT (- for standard output)")
      ->expected(2)
      ->type_name("INDEX OUT");
  cmd->callback([&options, &exitCode, args] { exitCode = blocks(options, *args); });
}};

}  // namespace
}  // namespace varnhost
