// varnhost's own lines on top of the plug-in's messages: a path that cannot be read or written is named with
// the system's reason, a sample-type number the plug-in does not know gets the list of those it does, numeric
// options say in plain words what is wrong, and every command's help gives its defaults and exit codes.
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "ExportFiles.h"
#include "HostSampleCodec.h"
#include "SmallTmpfs.h"
#include "TestFiles.h"

namespace varntest {

namespace {

struct MessageCase {
  std::string arguments;
  int status;
  std::vector<std::string> lines;  // each must appear in standard error, as a whole line
};

void expectMessages(const std::vector<MessageCase>& cases) {
  for (const MessageCase& c : cases) {
    SCOPED_TRACE(c.arguments);
    const CommandResult run = varnhost(c.arguments);
    EXPECT_EQ(run.status, c.status);
    for (const std::string& line : c.lines) {
      EXPECT_NE(("\n" + run.err).find("\n" + line + "\n"), std::string::npos) << "missing: " << line << "\n" << run.err;
    }
    EXPECT_FALSE(std::regex_search(run.err, std::regex("[0-9]{30}"))) << "a bound no one can read: " << run.err;
  }
}

TEST(Messages, APathThatCannotBeUsedIsNamedWithTheReason) {
  ScratchDir scratch;
  std::filesystem::create_directories(scratch.path("adir"));
  writeFloats(scratch.path("in.f32"), {0.0f, 0.0f});
  const std::string dir = scratch.path("adir").string();
  const std::string missing = scratch.path("missing").string();
  const std::string out = scratch.path("out.wav").string();
  expectMessages({
      {"tone " + q(dir),
       1,
       {"varnhost: starting " + dir + " failed (result -1)", "varnhost: cannot write " + dir + ": Is a directory"}},
      {"tone " + q(missing + "/x.wav"),
       1,
       {"varnhost: cannot write " + missing + "/x.wav: the folder " + missing + " does not exist"}},
      {"info " + q(dir), 1, {"varnhost: cannot read " + dir + ": Is a directory"}},
      {"decode " + q(missing) + " " + q(out),
       1,
       {"File does not exist.", "varnhost: cannot read " + missing + ": No such file or directory"}},
      {"encode " + q(missing) + " " + q(out) + " --rate 8000 --channels 1",
       1,
       {"varnhost: cannot read " + missing + ": No such file or directory"}},
      {"encode " + q(scratch.path("in.f32")) + " " + q(dir) + " --rate 8000 --channels 1",
       1,
       {"varnhost: cannot write " + dir + ": Is a directory"}},
  });
}

TEST(Messages, ASampleTypeThePlugInDoesNotKnowGetsTheListOfThoseItDoes) {
  ScratchDir scratch;
  const std::string out = scratch.path("o.wav").string();
  const std::string known = varnhost::namedSampleTypes();
  expectMessages({
      {"tone " + q(out) + " --sample-type 24",
       1,
       {"varnhost: starting " + out + " failed (result -4)",
        "varnhost: the plug-in knows no sample type 24; the sample types are " + known}},
      {"tone " + q(out) + " --sample-type s17",
       2,
       {"varnhost: unknown sample type 's17'; the sample types are " + known}},
  });
}

TEST(Messages, NumericOptionsSayWhatIsWrongInPlainWords) {
  ScratchDir scratch;
  const std::string out = q(scratch.path("o.wav"));
  const std::string in = q(scratch.path("in.f32"));
  expectMessages({
      {"tone " + out + " --seconds -1", 2, {"--seconds: -1 is less than 0, the least it can be"}},
      {"tone " + out + " --seconds abc", 2, {"--seconds: 'abc' is not a number"}},
      {"tone " + out + " --seconds inf", 2, {"--seconds: 'inf' is not a number"}},
      {"tone " + out + " --rate 44100.5", 2, {"--rate: '44100.5' is not a whole number"}},
      {"tone " + out + " --rate 0", 2, {"--rate: 0 is less than 1, the least it can be"}},
      {"tone " + out + " --level 30", 2, {"--level: 30 is more than 20, the most it can be"}},
      {"encode " + in + " " + out + " --rate 8000 --channels 70000",
       2,
       {"--channels: 70000 is more than 65535, the most it can be"}},
      {"encode " + in + " " + out + " --rate 99999999999999999999 --channels 1",
       2,
       {"--rate: 99999999999999999999 is more than 4294967295, the most it can be"}},
      {"settings --format-code x", 2, {"--format-code: 'x' is not a number"}},
  });
}

// A real full disk: a small tmpfs (mounting needs root; `make check` runs as root in CI).
TEST(Messages, AFullDiskIsNamedWithThePath) {
  ScratchDir scratch;
  SmallTmpfs disk{scratch.path("disk"), 256 * 1024};
  ASSERT_TRUE(disk.mounted());
  const std::string wav = disk.path("tone.wav").string();
  const std::string raw = disk.path("tone.f32").string();
  expectMessages({
      {"tone " + q(wav) + " --seconds 10", 1, {"varnhost: cannot write " + wav + ": No space left on device"}},
  });
  std::filesystem::remove(wav);
  writeFloats(scratch.path("in.f32"), std::vector<float>(200000, 0.25f));
  const CommandResult made =
      varnhost("encode " + q(scratch.path("in.f32")) + " " + q(scratch.path("in.wav")) + " --rate 8000 --channels 1");
  ASSERT_EQ(made.status, 0) << made.err;
  expectMessages({
      {"decode " + q(scratch.path("in.wav")) + " " + q(raw),
       1,
       {"varnhost: cannot write " + raw + ": No space left on device"}},
  });
}

// The system's reason, with the path, is the first line: before the plug-in's general text ("may be full or
// no longer available", "not a valid RIFF file"), which follows it. A full disk under a replacement (whose
// temporary is gone again when varnhost looks) and a full $TMPDIR under an export to standard output, on a
// small tmpfs; an unreadable file as the user nobody. Mounting and changing user need root, as `make check`
// in CI has.
TEST(Messages, TheSystemsReasonWithThePathComesFirst) {
  ScratchDir scratch;
  SmallTmpfs disk{scratch.path("disk"), 256 * 1024};
  ASSERT_TRUE(disk.mounted());
  const std::string wav = disk.path("old.wav").string();
  ASSERT_EQ(varnhost("tone " + q(wav) + " --seconds 0.5").status, 0);
  const std::string secret = scratch.path("secret.wav").string();
  ASSERT_EQ(varnhost("tone " + q(secret) + " --seconds 0.01").status, 0);
  std::filesystem::permissions(secret, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  const std::string missing = scratch.path("missing").string();
  struct FirstLineCase {
    const char* name;
    std::string command;
    std::string first;  // the whole first line of standard error
    std::string after;  // a later line
  };
  const FirstLineCase cases[] = {
      {"a replacement on a full disk", varnhostCommand() + " tone " + q(wav) + " --seconds 3",
       "varnhost: cannot write " + wav + ": No space left on device", "varnhost: finishing " + wav + " failed"},
      {"a full $TMPDIR", "TMPDIR=" + q(disk.path("")) + " " + varnhostCommand() + " tone - --seconds 3 >/dev/null",
       "varnhost: cannot write the temporary file " + disk.path("").string(),
       "varnhost: finishing standard output failed"},
      {"a missing folder", varnhostCommand() + " tone " + q(missing + "/x.wav"),
       "varnhost: cannot write " + missing + "/x.wav: the folder " + missing + " does not exist",
       "The destination may be full or no longer available."},
      {"a file the user may not read", "runuser -u nobody -- " + varnhostCommand() + " info " + q(secret),
       "varnhost: cannot read " + secret + ": Permission denied", "Corrupt File: not a valid RIFF file."},
  };
  for (const FirstLineCase& c : cases) {
    SCOPED_TRACE(c.name);
    const CommandResult run = runCommand(c.command);
    EXPECT_EQ(run.status, 1);
    const std::string first = run.err.substr(0, run.err.find('\n'));
    EXPECT_EQ(first.rfind(c.first, 0), 0u) << run.err;
    EXPECT_NE(run.err.find(c.after, first.size()), std::string::npos) << run.err;
  }
  EXPECT_EQ(std::filesystem::file_size(wav), 88246u) << "the old file stays as it was";
}

TEST(Messages, EachCommandsHelpGivesItsDefaultsAndExitCodes) {
  const std::string exitCodes =
      "Exit codes: 0 done; 1 the plug-in refused, or a file could not be read or written; 2 a usage error";
  const std::string kStoppedBySignal = "128 + the signal when SIGINT, SIGTERM or SIGHUP stopped the export";
  struct HelpCase {
    const char* command;
    std::vector<std::string> texts;
  };
  // clang-format off
  const HelpCase cases[] = {
      {"describe", {exitCodes}},
      {"info", {exitCodes}},
      {"decode", {exitCodes}},
      {"blocks", {exitCodes}},
      {"export-info", {exitCodes, "(default 44100)"}},
      {"encode", {exitCodes, "(default: f32)", "(default: rf64)", kStoppedBySignal}},
      {"convert", {exitCodes, "(default: the source's)", kStoppedBySignal}},
      {"tone", {exitCodes, kStoppedBySignal, "(default: the plug-in's proposal, s16)", "--seconds FLOAT=1", "--frequency FLOAT=440",
                "--level FLOAT=-6"}},
      {"settings", {"3 cancelled", "4 no terminal", "5 no display", "--presenter TEXT:{auto,window,terminal}=auto"}},
  };
  // clang-format on
  for (const HelpCase& c : cases) {
    SCOPED_TRACE(c.command);
    const CommandResult help = varnhost(std::string(c.command) + " --help");
    EXPECT_EQ(help.status, 0);
    for (const std::string& text : c.texts)
      EXPECT_NE(help.out.find(text), std::string::npos) << text << "\n" << help.out;
  }
}

}  // namespace
}  // namespace varntest
