// varnhost export-info: what the plug-in says about an export before any file is written (selector 14). The
// export starts from the plug-in's own default format (selector 13), as a host's new export does; the options
// then change it.
#include <cstdint>
#include <iomanip>
#include <iostream>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "Command.h"
#include "NumberOptions.h"
#include "SettingsTextOption.h"
#include "host/HostSession.h"
#include "host/Selectors.h"

namespace varnhost {

namespace {

// Most fields are optional so that a value the user gave, even 0, can be told from none given:
// --frames 0 overwrites the duration the plug-in proposed, while leaving the option out keeps it.
// Labels need no such wrapper, because an empty list already means none were given.
struct ExportInfoOptions {
  bool json = false;
  std::optional<std::string> settings;
  std::optional<std::int32_t> formatCode;
  std::optional<std::int64_t> channels;
  std::optional<std::int64_t> frames;
  std::vector<std::uint32_t> labels;
  std::optional<std::uint32_t> rate;
};

// Splits at line feeds after conversion to UTF-8. Blank lines inside the text are kept, but a
// final line feed adds no empty line and an empty text gives an empty vector: "a\n\nb\n" becomes
// "a", "", "b".
std::vector<std::string> lines(const std::u16string& text) {
  std::vector<std::string> out;
  std::istringstream in(utf8(text.c_str()));
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

// The four characters of a file type code, most significant byte first.
std::string fourCharacters(std::uint32_t code) {
  std::string out;
  for (int shift = 24; shift >= 0; shift -= 8) {
    // Shifts of 24, 16, 8 and 0 pick the bytes in reading order: 0x41420001 yields 0x41, 0x42,
    // 0x00 and 0x01, returned as "AB..".
    const auto ch = static_cast<char>((code >> shift) & 0xFF);
    // The dot keeps the result four characters long and pure ASCII. The JSON output depends on
    // that, since nlohmann's dump throws on a string that is not valid UTF-8. A byte from 0x80 up
    // fails one of the two comparisons whether char is signed or not.
    out += (ch >= 0x20 && ch < 0x7F) ? ch : '.';
  }
  return out;
}

// Overwrites just the fields the user gave, so it must run after the plug-in has filled the format
// with its defaults.
void applyOptions(HostFormat& format, const ExportInfoOptions& o) {
  if (o.settings) format.settingsText = utf16(*o.settings);
  if (o.formatCode) format.sampleFormatCode = *o.formatCode;
  if (o.rate) format.sampleRate = *o.rate;
  if (o.frames) format.duration = *o.frames;
  if (!o.labels.empty()) format.channelCount = static_cast<std::int64_t>(o.labels.size());
  // Comes after the count taken from the labels, so an explicit --channels decides. When both are
  // given they are already known to agree; --channels alone changes the count and leaves the
  // proposed labels in place.
  if (o.channels) format.channelCount = *o.channels;
  for (std::size_t i = 0; i < o.labels.size(); ++i) format.channelLabels[i] = o.labels[i];
}

// Carries the result code and the sink's messages as well, so a refused description still gives a
// complete object that says why.
void printJson(std::int32_t result, const HostExportDescription& request, const HostFormat& format,
               const HostMessageSink& sink) {
  std::vector<std::string> messages;
  for (const std::u16string& m : sink.messages) messages.push_back(utf8(m.c_str()));
  // Each element is a pair that starts with a string, which makes the library build an object and
  // not an array. nlohmann::json sorts its keys, so the printed order is alphabetical, not the
  // order written here.
  const nlohmann::json out{{"result", result},
                           {"messages", messages},
                           {"description", lines(request.description)},
                           {"sizeEstimate", request.sizeEstimate},
                           {"mimeType", format.mimeType},
                           {"fileTypeCode", format.fileTypeCode},
                           {"fileType", fourCharacters(format.fileTypeCode)},
                           {"accessFlags", format.sampleAccessFlags},
                           {"extensions", format.extensions},
                           {"exportFlag", request.exportFlag},
                           {"exportValue", request.exportValue}};
  std::cout << out.dump(2) << '\n';
}

// Leaves out the result code and the messages that the JSON form has; a refusal shows here only in
// the exit code.
void printText(const HostExportDescription& request, const HostFormat& format) {
  const std::vector<std::string> description = lines(request.description);
  std::string extensions;
  for (const std::string& e : format.extensions) extensions += (extensions.empty() ? "" : ", ") + e;
  // The first description line stands beside its heading and later ones are indented by 16 columns
  // to line up under it. An empty description still prints the heading.
  std::cout << "description:    " << (description.empty() ? "" : description[0]) << '\n';
  for (std::size_t i = 1; i < description.size(); ++i) std::cout << "                " << description[i] << '\n';
  // setw holds for the next value only, so the type code alone is padded to eight digits (0x2E
  // prints as 0x0000002E). Hex stays on until std::dec, without which the access flags would print
  // in hex too.
  std::cout << "size estimate:  " << request.sizeEstimate << '\n'
            << "MIME type:      " << format.mimeType << '\n'
            << "file type code: 0x" << std::hex << std::uppercase << std::setw(8) << std::setfill('0')
            << format.fileTypeCode << std::dec << " '" << fourCharacters(format.fileTypeCode) << "'\n"
            << "access flags:   " << format.sampleAccessFlags << '\n'
            << "extensions:     " << (extensions.empty() ? "(none)" : extensions) << '\n';
}

// Makes two calls on one format: the first lets the plug-in fill in its defaults, the second
// describes the export once the user's options are laid over them.
int runExportInfo(const GlobalOptions& options, const ExportInfoOptions& o) {
  // Checked before the plug-in is loaded. Two labels with --channels 3 are refused, as the label
  // list must cover the channels exactly. The option's check keeps --channels at 1 or more, so the
  // cast cannot turn a negative count into a huge one.
  if (!o.labels.empty() && o.channels && static_cast<std::uint64_t>(*o.channels) != o.labels.size()) {
    throw UsageError("--labels names " + std::to_string(o.labels.size()) + " channels, --channels " +
                     std::to_string(*o.channels));
  }
  HostSession session(options.pluginPath);
  HostFormat format(nullptr, &session.sink());
  const std::int32_t defaultResult = session.call(kSelectorGetDefaultFormat, 0, &format);
  if (defaultResult != 0) {
    std::cerr << "varnhost: the plug-in proposed no default format (result " << defaultResult << ")\n";
    return kExitRefused;
  }
  applyOptions(format, o);
  // The request holds the address of format, so format must outlive it. Part of what gets printed,
  // such as the MIME type and the extensions, is read from format after the call, not from the
  // request.
  HostExportDescription request(&format, nullptr, &session.sink());
  const std::int32_t result = session.call(kSelectorDescribeExport, 0, &request);
  // Prints whatever the result was; the result only decides the exit code below.
  if (o.json) {
    printJson(result, request, format, session.sink());
  } else {
    printText(request, format);
  }
  return result == 0 ? kExitOk : kExitRefused;
}

const CommandRegistration kExportInfo{
    "export-info", [](CLI::App& app, const GlobalOptions& options, int& exitCode) {
      auto* cmd = app.add_subcommand("export-info",
                                     "describe an export: description lines, size estimate, MIME type, file type code, "
                                     "access flags and extensions");
      // Parsing writes into these fields after this function has returned. The callback's copy of
      // the shared pointer keeps them alive until then, while options and exitCode are held by
      // reference and must outlive the parse.
      auto o = std::make_shared<ExportInfoOptions>();
      cmd->add_flag("--json", o->json, "print one JSON object");
      cmd->add_option("--settings", o->settings,
                      "the private settings text, e.g. \"SampleType:0:61;\"; one the plug-in would read otherwise is "
                      "refused")
          ->check(settingsTextAsTyped());
      cmd->add_option("--format-code", o->formatCode, "the host sample format code (10, 20, 30, 40; default 20)")
          ->check(wholeNumberIn(INT32_MIN, INT32_MAX));
      cmd->add_option("--channels", o->channels, "channel count (default 2, or the number of labels)")
          ->check(wholeNumberIn(1, kMaxChannelCount));
      cmd->add_option("--frames", o->frames, "duration in sample frames (default 0: unknown)")
          ->check(wholeNumberIn(0, INT64_MAX));
      cmd->add_option("--labels", o->labels,
                      "host channel labels in channel order, e.g. 134,135,136,137: 0 none, 100-117 speakers, "
                      "134-137 ambisonic W X Y Z")
          ->delimiter(',')
          ->check(hostChannelLabel());
      cmd->add_option("--rate", o->rate, "sample rate in Hz (default 44100)")->check(wholeNumberIn(1, 0xFFFFFFFF));
      cmd->callback([&options, &exitCode, o] { exitCode = runExportInfo(options, *o); });
    }};

}  // namespace
}  // namespace varnhost
