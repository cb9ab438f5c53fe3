#pragma once
// What info adds in readable units to what the plug-in reports: the duration as hh:mm:ss.mmm, the file's size,
// the bit rate in kbit/s, the channel labels by name, and the format chunk's own fields read from the file.
#include <nlohmann/json.hpp>
#include <ostream>
#include <string>

#include "host/OpenedFile.h"

namespace varnhost {

// duration, fileSize, bitRateKbps, channelLabels (names, in channel order), format (null when the file has no
// readable format chunk).
nlohmann::ordered_json readableFacts(const std::string& path, const OpenedFile& file);

// The kbit/s beside the plug-in's bit rate, e.g. "1536 kbit/s".
std::string kbitText(const nlohmann::ordered_json& facts);
// A label call's label with its name: "100 (FL)".
std::string labelText(std::uint32_t label);
// The lines that follow the seconds: duration, file size, the format chunk.
void printReadableFacts(std::ostream& out, const nlohmann::ordered_json& facts);

}  // namespace varnhost
