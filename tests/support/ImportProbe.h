#pragma once
// Runs one file through every import operation a host has — open and file information (selectors 5 and 6),
// sample reads of both kinds (7 and 8) inside the data, across its end and with hostile ranges, metadata
// block reads (10) — and reports each answer that breaks the plug-in's contract. The fuzzer calls it for every
// input (with the plug-in's code linked in); the module tests replay the seeds and every input the fuzzer
// ever found through the built module.
//
// Memory stays bounded whatever the file claims: reads ask for at most a few hundred KiB, and the hostile
// ranges give the plug-in no channel buffers to write into.
#include <string>
#include <vector>

#include "host/OpenedFile.h"

namespace varntest {

// The broken rules, one line each; empty when every answer was as the contract says.
std::vector<std::string> probeImport(const varnhost::PluginCall& call, const std::string& path);

}  // namespace varntest
