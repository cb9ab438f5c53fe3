/*
 * Gathers the readable facts into one ordered JSON object, which the JSON output copies key by key
 * and the text output formats into lines. The opened file supplies the frames, rates and label
 * calls; the size and the format chunk are read separately from the file at the given path. A fact
 * that cannot be had stays as a null key and is not left out, and the printing functions rely on
 * this, since they index the constant object without checking that a key exists.
 */
#include "InfoUnits.h"

#include <cstdio>

#include "host/FormatChunkProbe.h"
#include "host/ReadableUnits.h"
#include "host/SystemCalls.h"

namespace varnhost {

namespace {

using Json = nlohmann::ordered_json;

Json formatJson(const std::string& path) {
  const std::optional<FormatChunkFields> f = probeFormatChunk(path);
  if (!f) return nullptr;
  char tag[8];
  std::snprintf(tag, sizeof tag, "0x%04x", static_cast<unsigned>(f->formatTag));
  Json out{{"layout", f->extensible ? "extensible" : "plain"},
           {"chunkSize", f->chunkSize},
           {"formatTag", tag},
           {"channels", f->channels},
           {"sampleRate", f->sampleRate},
           {"byteRate", f->byteRate},
           {"blockAlign", f->blockAlign},
           {"bitsPerSample", f->bitsPerSample}};
  if (f->extensible) {
    char mask[16];
    std::snprintf(mask, sizeof mask, "0x%x", static_cast<unsigned>(f->extensible->channelMask));
    out.update({{"validBits", f->extensible->validBits},
                {"channelMask", f->extensible->channelMask},
                {"channelMaskHex", mask},
                {"subFormat", f->extensible->subFormat}});
  }
  return out;
}

Json fileSizeOf(const std::string& path) {
  const std::optional<sys::FileStatus> status = sys::statusOf(path);
  if (!status) return nullptr;
  return status->size;
}

// The size in the largest binary unit that keeps it at least 1, with one decimal.
std::string sizeText(std::uint64_t bytes) {
  const char* units[] = {"KiB", "MiB", "GiB", "TiB"};
  double value = static_cast<double>(bytes);
  int unit = -1;
  // 1536 bytes become 1.5 KiB after one division, while 1023 never enter the loop and get no unit.
  // TiB is the last unit, so larger sizes simply show a number above 1024.
  while (value >= 1024 && unit < 3) {
    value /= 1024;
    ++unit;
  }
  char text[64];
  if (unit < 0) {
    std::snprintf(text, sizeof text, "%llu bytes", static_cast<unsigned long long>(bytes));
  } else {
    std::snprintf(text, sizeof text, "%llu bytes (%.1f %s)", static_cast<unsigned long long>(bytes), value,
                  units[unit]);
  }
  return text;
}

}  // namespace

Json readableFacts(const std::string& path, const OpenedFile& file) {
  const OpenedFileInfo& info = file.info();
  // A channel the plug-in set no label for stays null.
  Json labels = Json::array();
  for (std::int64_t c = 0; c < info.channels; ++c) labels.push_back(nullptr);
  for (const auto& [index, label] : info.labelCalls) {
    // A call for a channel the file does not have is dropped, and when two calls name the same
    // channel the later one wins.
    if (index < labels.size()) labels[index] = channelLabelName(label);
  }
  // A negative frame count must be excluded here because the cast to unsigned below would turn it
  // into a huge duration.
  const bool timed = info.sampleRate != 0 && info.frames >= 0;
  return Json{{"duration", timed ? Json(clockTime(static_cast<std::uint64_t>(info.frames), info.sampleRate)) : Json()},
              {"fileSize", fileSizeOf(path)},
              {"bitRateKbps", file.bitRate() / 1000.0},
              {"channelLabels", labels},
              {"format", formatJson(path)}};
}

std::string kbitText(const Json& facts) {
  char text[32];
  // %g drops trailing zeros, so 1536000 bit/s shows as 1536 and 1411200 as 1411.2.
  std::snprintf(text, sizeof text, "%g kbit/s", facts["bitRateKbps"].get<double>());
  return text;
}

std::string labelText(std::uint32_t label) { return std::to_string(label) + " (" + channelLabelName(label) + ")"; }

void printReadableFacts(std::ostream& out, const Json& facts) {
  if (!facts["duration"].is_null()) out << "  duration:     " << facts["duration"].get<std::string>() << '\n';
  if (!facts["fileSize"].is_null())
    out << "  file size:    " << sizeText(facts["fileSize"].get<std::uint64_t>()) << '\n';
  const Json& f = facts["format"];
  if (f.is_null()) {
    out << "  format chunk: (not found)\n";
    return;
  }
  out << "  format chunk: " << f["layout"].get<std::string>() << ", tag " << f["formatTag"].get<std::string>() << ", "
      << f["chunkSize"] << " bytes\n"
      << "    block align " << f["blockAlign"] << ", byte rate " << f["byteRate"] << ", bits " << f["bitsPerSample"];
  // formatJson adds this key and the mask and sub-format together, only for an extensible chunk,
  // so testing one is enough for all.
  if (f.contains("validBits")) {
    out << ", valid bits " << f["validBits"] << ", mask " << f["channelMaskHex"].get<std::string>() << "\n"
        << "    sub-format " << f["subFormat"].get<std::string>();
  }
  out << '\n';
}

}  // namespace varnhost
