// varnhost info: what the plug-in reports when it opens a file (selectors 5 and 6), as text or as JSON.
#include <algorithm>
#include <iostream>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "BlockListing.h"
#include "ExportOptions.h"
#include "InfoField.h"
#include "InfoUnits.h"
#include "host/ContainerProbe.h"
#include "host/HostSampleCodec.h"
#include "host/HostSession.h"
#include "host/OpenedFile.h"
#include "host/StandardStreams.h"
#include "metadata/MetadataDecoding.h"
#include "metadata/MetadataText.h"

namespace varnhost {

namespace {

nlohmann::json messagesJson(const OpenedFile& file) {
  // Starting from an explicit array makes a file without messages give [] in the JSON; a
  // default-constructed value would give null.
  nlohmann::json messages = nlohmann::json::array();
  for (const std::u16string& message : file.messages()) messages.push_back(utf8(message.c_str()));
  return messages;
}

// The duration in seconds; nothing without a rate.
std::optional<double> secondsOf(const OpenedFileInfo& info) {
  // Callers must handle the missing value: the JSON writes null for it and the text leaves the
  // line out. The cast below comes before the division, so 72000 frames at 48000 Hz give 1.5 and
  // not 1.
  if (info.sampleRate == 0) return std::nullopt;
  return static_cast<double>(info.frames) / info.sampleRate;
}

// A file name need not be UTF-8 (nor a message that quotes it); JSON text must be, so stray bytes show as U+FFFD.
template <class Json>
std::string jsonText(const Json& value) {
  // The indent of -1 keeps the whole value on one line, which the one-object-a-line output depends
  // on. The library's default error handler would throw on a stray byte.
  return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

// One object per file; the format fields only when the plug-in opened it, the blocks last.
void writeInfoJson(std::ostream& out, const std::string& path, const std::string& opened, OpenedFile& file) {
  // Here path is the name as the user typed it and is only shown, while opened is the path the
  // plug-in was given and the one the probes read.
  nlohmann::json head{{"file", path}, {"result", file.result()}, {"messages", messagesJson(file)}};
  if (!file.isOpen()) {
    out << jsonText(head);
    return;
  }
  const OpenedFileInfo& info = file.info();
  nlohmann::json labelCalls = nlohmann::json::array();
  // Each call becomes a pair such as [0, 100], in the order the plug-in made the calls, so
  // repeated calls for one channel all stay visible here.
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
  const ContainerFacts container = probeContainer(opened);
  // What an open that succeeds says is what the plug-in mended, a message a rule: the repairs.
  head.update({{"seconds", seconds ? nlohmann::json(*seconds) : nlohmann::json()},
               {"container", container.container},
               {"dataChunks", container.dataChunks},
               {"repairs", messagesJson(file)}});
  std::string text = jsonText(head);
  // The object is finished by hand as text from here on. The head is never empty, so every later
  // part can start with a comma. Nothing checks for duplicates across the pieces, so a key added
  // to the head must not also be a key of the facts, nor "metadata" or "blocks".
  text.pop_back();  // the closing brace: the readable facts, the metadata and the blocks come before it
  const nlohmann::ordered_json facts = readableFacts(opened, file);
  out << text;
  // The facts are an ordered object, so they appear in the order readableFacts lists them, whereas
  // the head's keys come out sorted.
  for (const auto& [key, value] : facts.items()) out << ',' << jsonText(nlohmann::json(key)) << ':' << jsonText(value);
  out << ",\"metadata\":" << jsonText(decodeMetadata(file)) << ",\"blocks\":";
  writeBlocksJson(out, file);
  out << '}';
}

// Call this only for a file that opened; unlike writeInfoJson it does not check. Readable facts
// and metadata come from the same functions as the JSON, which keeps the two forms in agreement.
void printInfoText(const std::string& path, const std::string& opened, OpenedFile& file) {
  const OpenedFileInfo& info = file.info();
  const nlohmann::ordered_json facts = readableFacts(opened, file);
  std::cout << path << '\n'
            << "  description:  " << utf8(file.description().c_str()) << '\n'
            << "  sample type:  " << file.sampleType() << " (" << sampleTypeName(file.sampleType()) << ")\n"
            << "  access flags: " << file.accessFlags()
            << (file.readsStoredBytes() ? " (stored bytes, decoded by the host)\n" : " (converted by the plug-in)\n")
            << "  bit rate:     " << file.bitRate() << " (" << kbitText(facts) << ")\n"
            << "  channels:     " << info.channels << '\n'
            << "  sample rate:  " << info.sampleRate << '\n'
            << "  format code:  " << info.sampleFormatCode << '\n'
            << "  labels:      ";
  // The heading above ends one space short of the value column because each entry, like "(none
  // set)", brings its own leading space.
  if (info.labelCalls.empty()) std::cout << " (none set)";
  for (const auto& [index, label] : info.labelCalls) std::cout << ' ' << index << ':' << labelText(label);
  std::cout << '\n'
            << "  settings:     " << utf8(info.settingsText.c_str()) << '\n'
            << "  frames:       " << info.frames << '\n';
  if (const std::optional<double> seconds = secondsOf(info)) std::cout << "  seconds:      " << *seconds << '\n';
  printReadableFacts(std::cout, facts);
  const ContainerFacts container = probeContainer(opened);
  std::cout << "  container:    " << (container.container.empty() ? "(unknown)" : container.container) << ", "
            << container.dataChunks << (container.dataChunks == 1 ? " data chunk\n" : " data chunks\n")
            << "  repairs:      " << (file.messages().empty() ? "none\n" : "");
  // The first message continues the repairs line. Later ones are indented by 16 spaces, the width
  // of that heading, so that they line up below it.
  for (std::size_t i = 0; i < file.messages().size(); ++i) {
    std::cout << (i == 0 ? "" : "                ") << utf8(file.messages()[i].c_str()) << '\n';
  }
  std::cout << "  blocks:       " << info.blocks.size() << '\n';
  for (const ListedBlock& block : info.blocks) {
    std::cout << "    " << block.index << ": " << blockKind(block.type);
    // Only a preserved chunk is shown with an identifier; the other kinds are told by the name
    // from blockKind alone.
    if (block.type == kPreservedChunkBlockType) std::cout << " '" << chunkId(file, block) << "'";
    std::cout << ", " << block.size << " bytes, placement " << block.placement << '\n';
  }
  const nlohmann::ordered_json metadata = decodeMetadata(file);
  if (!metadata.empty()) {
    std::cout << "  metadata:\n";
    printMetadataText(std::cout, metadata, 4);
  }
}

// One field of the JSON, bare, as a script reads it; a file without it is named on standard error.
int printInfoField(const std::string& path, const std::string& opened, OpenedFile& file, const std::string& name) {
  // The JSON is written to a string and parsed again because writeInfoJson produces text in pieces
  // and never holds the whole object. This way a field has the same name and value here as under
  // --json, and the ordered parse keeps the key order when the field is itself an object.
  std::ostringstream json;
  writeInfoJson(json, path, opened, file);
  const std::optional<nlohmann::ordered_json> value = fieldAt(nlohmann::ordered_json::parse(json.str()), name);
  // Only an absent field is refused. A field that is present but null, such as seconds at a sample
  // rate of 0, prints an empty line and counts as success.
  if (!value) {
    std::cerr << "varnhost: " << path << " has no field " << name << '\n';
    return kExitRefused;
  }
  std::cout << bareText(*value) << '\n';
  return kExitOk;
}

// Handles the files one after another and carries on after a failure. The exit code is that of the
// last file that failed: a later success does not reset it, so a refused first file followed by a
// good one still ends in failure.
int info(const GlobalOptions& options, const std::vector<std::string>& paths, bool json,
         const std::optional<std::string>& field) {
  // Checked before the plug-in is loaded or any file is touched, so a bad command line prints no
  // partial results.
  if (std::count_if(paths.begin(), paths.end(), namesStandardStream) > 1) {
    throw UsageError("standard input (-) can be read only once");
  }
  HostSession session(options.pluginPath);
  int exitCode = kExitOk;
  for (const std::string& path : paths) {
    // Both objects live for one turn of the loop. The opened file is declared second and therefore
    // destroyed first, before the input whose path it was opened from, and before the next file is
    // opened.
    const InputPath input(path);
    OpenedFile file(session, input.path());
    // With --field, a file that did not open prints nothing on standard output, because --json is
    // excluded and the other branches need an open file. With --json it still gets its short
    // object, so each file has its line.
    if (field && file.isOpen()) {
      if (const int missing = printInfoField(path, input.path(), file, *field); missing != kExitOk) exitCode = missing;
    } else if (json) {
      // One compact object a line, so that several files read as JSON Lines.
      writeInfoJson(std::cout, path, input.path(), file);
      std::cout << '\n';
    } else if (file.isOpen()) {
      printInfoText(path, input.path(), file);
    }
    // Runs for all output forms, so a refusal sets the exit code even when the JSON has already
    // recorded its result.
    if (!file.isOpen()) exitCode = openRefused(session, file.result(), input.path(), input.shown());
  }
  return exitCode;
}

const CommandRegistration kInfo{
    "info", [](CLI::App& app, const GlobalOptions& options, int& exitCode) {
      auto* cmd = app.add_subcommand("info", "open files and print what the plug-in reports about them");
      // The option values are held by shared pointers, which the callback copies, because this
      // function returns before the command line is parsed. The global options and the exit code
      // are captured by reference and must outlive the parse.
      auto paths = std::make_shared<std::vector<std::string>>();
      auto json = std::make_shared<bool>(false);
      cmd->add_option("FILE", *paths, "the files to open; - reads standard input")->required();
      auto field = std::make_shared<std::optional<std::string>>();
      cmd->add_flag("--json", *json, "print one JSON object a line for each file");
      cmd->add_option("--field", *field,
                      "print only this field of the JSON, bare, a line for each file (a path with dots: "
                      "duration, metadata.bext.description, blocks.0.id)")
          ->excludes("--json");
      cmd->callback([&options, &exitCode, paths, json, field] { exitCode = info(options, *paths, *json, *field); });
    }};

}  // namespace
}  // namespace varnhost
