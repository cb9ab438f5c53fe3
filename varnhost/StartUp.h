#pragma once
// What varnhost sets up before it reads its command line: linux/StartUp_LINUX.cpp, win/StartUp_WIN.cpp.
#include <string>
#include <vector>

namespace varnhost {

// The arguments as UTF-8 text, the program's name first. Linux gives them so; Windows gives UTF-16, taken
// from the wide command line so that every name survives, characters beyond the BMP included.
std::vector<std::string> commandLineArguments(int argc, char** argv);

// The standard streams carry bytes as they are: on Windows in binary mode (no CR added before LF, no ^Z end),
// and a console shows UTF-8 text and the progress bar's terminal codes.
void prepareStandardStreams();

}  // namespace varnhost
