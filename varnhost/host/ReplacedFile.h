#pragma once
// A small file the host writes whole (a picture): written beside its path under a temporary name and renamed
// over it once complete, so a failed write leaves an existing file as it was. "-" writes standard output. A
// symbolic link stays a link: the file it leads to is replaced. An existing file keeps its permission bits.
#include <span>
#include <string>

namespace varnhost {

// Throws FileProblem, with the system's reason, when the file cannot be written; the temporary file is removed.
void writeReplacing(const std::string& path, std::span<const unsigned char> bytes);

}  // namespace varnhost
