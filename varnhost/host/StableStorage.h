#pragma once
// `--durable`: a new file's bytes and its name on stable storage before the export reports success. The
// plug-in does this itself for a replacement (it must, before its rename); a new file written in place is the
// host's to flush, so that exports that need no such promise keep their speed.
#include <string>

namespace varnhost {

// Flushes the file at path (following links, as the export did) and the folder that holds its name. Throws
// FileProblem naming `shown` when either cannot be flushed.
void flushToStableStorage(const std::string& path, const std::string& shown);

}  // namespace varnhost
