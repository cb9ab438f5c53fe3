// `make format-check` as CI runs it: a check that could not run is a failure, never a pass.
#include <gtest/gtest.h>

#include <string>

#include "TestFiles.h"

namespace varntest {
namespace {

const std::string kSource = VARNWAV_SOURCE_DIR;

TEST(FormatCheck, FailsWhenClangFormatIsMissingOrCannotRun) {
  ScratchDir scratch;
  const std::string broken = scratch.path("clang-format-broken").string();
  writeFile(broken, {});
  const std::string script = "#!/bin/sh\necho 'clang-format: cannot load its libraries' >&2\nexit 127\n";
  // The script stands in for a tool that starts but fails to load. Status 127 is also the shell's
  // own for a command not found, so only the message tells this case from the missing one.
  writeFile(broken, std::vector<std::uint8_t>(script.begin(), script.end()));
  // Without the execute permission the shell would refuse the script, and its message would never
  // be printed.
  std::filesystem::permissions(broken, std::filesystem::perms::owner_all);
  struct Case {
    const char* name;
    std::string tool;
    const char* said;
  };
  const Case cases[] = {
      {"missing", scratch.path("no-such-clang-format").string(), "not found"},
      {"cannot run", broken, "cannot load its libraries"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const CommandResult run =
        runCommand("make -s -C " + shellQuote(kSource) + " format-check CLANG_FORMAT=" + shellQuote(c.tool));
    EXPECT_NE(run.status, 0) << run.out << run.err;
    // The status alone could come from an unrelated make failure; the text ties the failure to the
    // tool, whichever stream carries it.
    EXPECT_NE((run.out + run.err).find(c.said), std::string::npos) << run.out << run.err;
  }
}

}  // namespace
}  // namespace varntest
