/*
 * Gives the program its arguments as UTF-8 and sets the standard streams to pass bytes unchanged,
 * with a console that takes UTF-8 and escape sequences.
 */
#include <windows.h>
// After windows.h, which it needs.
#include <fcntl.h>
#include <io.h>
#include <shellapi.h>

#include <cstdio>

#include "StartUp.h"
#include "tovcore/Text.h"

namespace varnhost {

std::vector<std::string> commandLineArguments(int argc, char** argv) {
  int count = 0;
  wchar_t** wide = ::CommandLineToArgvW(::GetCommandLineW(), &count);
  // Without the wide command line, the narrow arguments are used as they came.
  if (wide == nullptr) return {argv, argv + argc};
  std::vector<std::string> arguments;
  for (int i = 0; i < count; ++i) {
    const std::wstring_view text(wide[i]);
    arguments.push_back(tovcore::UTF16ToUTF8(tovcore::UString(text.begin(), text.end())));
  }
  ::LocalFree(wide);
  return arguments;
}

void prepareStandardStreams() {
  // Text mode would write each "\n" as "\r\n" and so alter binary output.
  for (FILE* stream : {stdin, stdout, stderr}) _setmode(_fileno(stream), _O_BINARY);
  ::SetConsoleOutputCP(CP_UTF8);
  const HANDLE error = ::GetStdHandle(STD_ERROR_HANDLE);
  DWORD mode = 0;
  // GetConsoleMode fails when stderr is redirected to a file or pipe, which then stays as it is.
  if (::GetConsoleMode(error, &mode)) ::SetConsoleMode(error, mode | ENABLE_VIRTUAL_TERMINAL_PROCESSING);
}

}  // namespace varnhost
