#pragma once
// The command-line name of a standard stream, apart from the streams' handling, so that a file that only needs to
// recognise the name (OutputFile, say) depends on nothing else of it.
#include <string>

namespace varnhost {

inline constexpr const char* kStandardStreamArgument = "-";
inline bool namesStandardStream(const std::string& argument) { return argument == kStandardStreamArgument; }

}  // namespace varnhost
