/*
 * Copies argv into strings; the standard streams need no preparation here.
 */
#include "StartUp.h"

namespace varnhost {

std::vector<std::string> commandLineArguments(int argc, char** argv) { return {argv, argv + argc}; }

void prepareStandardStreams() {}

}  // namespace varnhost
