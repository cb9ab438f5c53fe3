// varnhost info: what the plug-in reports when it opens a file (selectors 5 and 6), as text or as JSON.
#include <algorithm>
#include <iostream>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "BlockListing.h"
#include "ExportOptions.h"
#include "host/ContainerProbe.h"
#include "host/HostSampleCodec.h"
#include "host/HostSession.h"
#include "host/OpenedFile.h"
#include "host/StandardStreams.h"

namespace varnhost {

namespace {

nlohmann::json messagesJson(const OpenedFile& file) {
  nlohmann::json messages = nlohmann::json::array();
  for (const std::u16string& message : file.messages()) messages.push_back(utf8(message.c_str()));
  return messages;
}

// The duration in seconds; nothing without a rate.
std::optional<double> secondsOf(const OpenedFileInfo& info) {
  if (info.sampleRate == 0) return std::nullopt;
  return static_cast<double>(info.frames) / info.sampleRate;
}

// What the plug-in's settings text says of the data chunks, and the host's look at the header.
ContainerFacts containerOf(const std::string& path, const OpenedFileInfo& info) {
  return probeContainer(path, settingsInteger(info.settingsText, kSettingsKeyLargeFileSupport).value_or(0) != 0);
}

// A file name need not be UTF-8 (nor a message that quotes it); JSON text must be, so stray bytes show as U+FFFD.
std::string jsonText(const nlohmann::json& value) {
  return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// One object per file; the format fields only when the plug-in opened it, the blocks last.
void writeInfoJson(std::ostream& out, const std::string& path, const std::string& opened, OpenedFile& file) {
  nlohmann::json head{{"file", path}, {"result", file.result()}, {"messages", messagesJson(file)}};
  if (!file.isOpen()) {
    out << jsonText(head);
    return;
  }
  const OpenedFileInfo& info = file.info();
  nlohmann::json labelCalls = nlohmann::json::array();
  for (const auto& [index, label] : info.labelCalls) labelCalls.push_back({index, label});
  head.update({{"sampleType", file.sampleType()},
               {"sampleTypeName", sampleTypeName(file.sampleType())},
               {"accessFlags", file.accessFlags()},
               {"bitRate", file.bitRate()},
               {"description", utf8(file.description().c_str())},
               {"channels", info.channels},
               {"sampleRate", info.sampleRate},
               {"sampleFormatCode", info.sampleFormatCode},
               {"labelCalls", labelCalls},
               {"settings", utf8(info.settingsText.c_str())},
               {"frames", info.frames}});
  const std::optional<double> seconds = secondsOf(info);
  const ContainerFacts container = containerOf(opened, info);
  head.update({{"seconds", seconds ? nlohmann::json(*seconds) : nlohmann::json()},
               {"container", container.container},
               {"dataChunks", container.dataChunks}});
  std::string text = jsonText(head);
  text.pop_back();  // the closing brace: the blocks come before it
  out << text << ",\"blocks\":";
  writeBlocksJson(out, file);
  out << '}';
}

void printInfoText(const std::string& path, const std::string& opened, OpenedFile& file) {
  const OpenedFileInfo& info = file.info();
  std::cout << path << '\n'
            << "  description:  " << utf8(file.description().c_str()) << '\n'
            << "  sample type:  " << file.sampleType() << " (" << sampleTypeName(file.sampleType()) << ")\n"
            << "  access flags: " << file.accessFlags()
            << (file.readsStoredBytes() ? " (stored bytes, decoded by the host)\n" : " (converted by the plug-in)\n")
            << "  bit rate:     " << file.bitRate() << '\n'
            << "  channels:     " << info.channels << '\n'
            << "  sample rate:  " << info.sampleRate << '\n'
            << "  format code:  " << info.sampleFormatCode << '\n'
            << "  labels:      ";
  if (info.labelCalls.empty()) std::cout << " (none set)";
  for (const auto& [index, label] : info.labelCalls) std::cout << ' ' << index << ':' << label;
  std::cout << '\n'
            << "  settings:     " << utf8(info.settingsText.c_str()) << '\n'
            << "  frames:       " << info.frames << '\n';
  if (const std::optional<double> seconds = secondsOf(info)) std::cout << "  seconds:      " << *seconds << '\n';
  const ContainerFacts container = containerOf(opened, info);
  std::cout << "  container:    " << (container.container.empty() ? "(unknown)" : container.container) << ", "
            << container.dataChunks << (container.dataChunks == 1 ? " data chunk\n" : " data chunks\n")
            << "  blocks:       " << info.blocks.size() << '\n';
  for (const ListedBlock& block : info.blocks) {
    std::cout << "    " << block.index << ": " << blockKind(block.type);
    if (block.type == kPreservedChunkBlockType) std::cout << " '" << chunkId(file, block) << "'";
    std::cout << ", " << block.size << " bytes, placement " << block.placement << '\n';
  }
}

int info(const GlobalOptions& options, const std::vector<std::string>& paths, bool json) {
  if (std::count_if(paths.begin(), paths.end(), namesStandardStream) > 1) {
    throw UsageError("standard input (-) can be read only once");
  }
  HostSession session(options.pluginPath);
  int exitCode = kExitOk;
  for (const std::string& path : paths) {
    const InputPath input(path);
    OpenedFile file(session, input.path());
    if (json) {
      // One compact object a line, so that several files read as JSON Lines.
      writeInfoJson(std::cout, path, input.path(), file);
      std::cout << '\n';
    } else if (file.isOpen()) {
      printInfoText(path, input.path(), file);
    }
    if (!file.isOpen()) exitCode = openRefused(file.result(), input.path(), input.shown());
  }
  return exitCode;
}

const CommandRegistration kInfo{
    "info", [](CLI::App& app, const GlobalOptions& options, int& exitCode) {
      auto* cmd = app.add_subcommand("info", "open files and print what the plug-in reports about them");
      auto paths = std::make_shared<std::vector<std::string>>();
      auto json = std::make_shared<bool>(false);
      cmd->add_option("FILE", *paths, "the files to open; - reads standard input")->required();
      cmd->add_flag("--json", *json, "print one JSON object a line for each file");
      cmd->callback([&options, &exitCode, paths, json] { exitCode = info(options, *paths, *json); });
    }};

}  // namespace
}  // namespace varnhost
