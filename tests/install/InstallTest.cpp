// What a user and a packager get: `make install` and `cmake --install` (the same tree), a tree that runs from
// wherever it is moved, one version everywhere, a host built against the installed API with CMake and with
// pkg-config, the man page and bash completion, and the Debian package installed into a scratch root.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>

#include "TestFiles.h"

namespace varntest {

namespace {

namespace fs = std::filesystem;

const std::string kSource = VARNWAV_SOURCE_DIR;
const std::string kBuild = VARNWAV_BINARY_DIR;
const std::string kVersion = VARNWAV_VERSION;
// Compared as text with what the consumer prints, so the mixed case of the letters matters.
const std::string kIdentifier = "60DF8553-00C8-4fd7-8A07-6F25E30AB79C";

// Runs a command with a bare environment, so that nothing but the tree itself can point at a library.
CommandResult runClean(const std::string& command) {
  // env -i drops variables such as LD_LIBRARY_PATH. It covers only the simple command that follows
  // it, so a caller must not pass a pipeline or a list joined with && here.
  return runCommand("env -i PATH=/usr/bin:/bin HOME=/nonexistent " + command);
}

// A file that cannot be opened gives an empty string, not an error, so a missing file shows up as
// a failed check on its contents.
std::string slurp(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Every regular file under root, by its path relative to root, with its bytes.
std::map<std::string, std::string> treeOf(const fs::path& root) {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    // Empty folders leave no entry, and a link to a file counts as a file with its target's bytes.
    if (entry.is_regular_file()) files[fs::relative(entry.path(), root).string()] = slurp(entry.path());
  }
  return files;
}

// These names serve two checks: the full file list, where they go under lib/varnwav, and the
// runpath of each binary. A library that is added or dropped must be changed here too.
const std::vector<std::string> kShippedLibraries = {"VarnWav.varn", "libtovcore.so",     "libtovmediatypes.so",
                                                    "libtovui.so",  "libtovuiwindow.so", "libkrui.so",
                                                    "libpell.so"};

// Paths are relative to the prefix. The list is compared for equality, so an installed file that
// is not named here fails the test just as a missing one does.
const std::vector<std::string> kInstalledFiles = {
    "bin/varnhost",
    "include/varnwav/VarnRequests.h",
    "include/varnwav/VarnSelectors.h",
    "include/varnwav/VarnValues.h",
    "lib/cmake/VarnWav/VarnWavConfig.cmake",
    "lib/cmake/VarnWav/VarnWavConfigVersion.cmake",
    "share/pkgconfig/varnwav.pc",
    "share/man/man1/varnhost.1",
    "share/bash-completion/completions/varnhost",
    "share/doc/varnwav/README.md",
    "share/doc/varnwav/LICENSE",
    "share/doc/varnwav/CHANGELOG.md",
};

// A tone written and read back by the varnhost of a tree: the module, the platform libraries and the window
// library are all found from the tree alone.
void expectTreeRuns(const fs::path& varnhost, const fs::path& work) {
  const CommandResult version = runClean(shellQuote(varnhost.string()) + " --version");
  EXPECT_EQ(version.status, 0) << version.err;
  EXPECT_EQ(version.out, "varnhost " + kVersion + "\n");
  const std::string tone = (work / "tone.wav").string();
  const CommandResult made = runClean(shellQuote(varnhost.string()) + " tone " + shellQuote(tone) + " --seconds 0.1");
  // ASSERT leaves this helper only; the test that called it carries on with its next statement.
  ASSERT_EQ(made.status, 0) << made.err;
  const CommandResult info = runClean(shellQuote(varnhost.string()) + " info --json " + shellQuote(tone));
  ASSERT_EQ(info.status, 0) << info.err;
  // 0.1 seconds at 44100 frames a second is 4410 frames.
  EXPECT_NE(info.out.find("\"frames\":4410"), std::string::npos) << info.out;
}

class InstallTree : public testing::Test {
 protected:
  // `make install` with a prefix under DESTDIR, and `cmake --install` straight into a folder.
  void SetUp() override {
    // DESTDIR goes in front of the prefix, so the files land in dest/opt/varn while the prefix
    // they record stays /opt/varn.
    const CommandResult made = runCommand("make -s -C " + shellQuote(kSource) + " install BUILD=" + shellQuote(kBuild) +
                                          " PREFIX=/opt/varn DESTDIR=" + shellQuote(scratch.path("dest").string()));
    ASSERT_EQ(made.status, 0) << made.out << made.err;
    // cmake takes DESTDIR from the environment. The prefix must be the same as for make, since
    // varnwav.pc contains it and the two trees are compared byte for byte.
    const CommandResult installed = runCommand("DESTDIR=" + shellQuote(scratch.path("cmake").string()) +
                                               " cmake --install " + shellQuote(kBuild) + " --prefix /opt/varn");
    ASSERT_EQ(installed.status, 0) << installed.out << installed.err;
    // Moved away from where it was installed: nothing may still point at the install prefix.
    fs::rename(scratch.path("dest") / "opt" / "varn", scratch.path("moved"));
    // The tests work on the moved make tree; the cmake one stays at cmake/opt/varn for the
    // comparison. A failed ASSERT above ends the setup, and googletest then skips the test body.
    tree = scratch.path("moved");
  }

  // googletest builds a new fixture for each test, so each one installs again into a scratch
  // folder of its own and may add files to it.
  ScratchDir scratch;
  fs::path tree;
};

TEST_F(InstallTree, MakeAndCmakeInstallTheSameFilesInTheirPlaces) {
  const auto fromMake = treeOf(tree);
  const auto fromCmake = treeOf(scratch.path("cmake") / "opt" / "varn");
  std::vector<std::string> expected = kInstalledFiles;
  for (const std::string& library : kShippedLibraries) expected.push_back("lib/varnwav/" + library);
  // The map yields its names in sorted order, so the expected list has to be sorted the same way
  // before the two are compared.
  std::sort(expected.begin(), expected.end());
  std::vector<std::string> names;
  for (const auto& [name, bytes] : fromMake) names.push_back(name);
  EXPECT_EQ(names, expected);
  // Compared as a bool because EXPECT_EQ would print the bytes of whole binaries on a mismatch.
  EXPECT_TRUE(fromMake == fromCmake) << "make install and cmake --install differ";
  // rfind from position 0 can match only at the start, which makes it a prefix test.
  EXPECT_EQ(fromMake.at("share/doc/varnwav/LICENSE").rfind("MIT License", 0), 0u);
}

TEST_F(InstallTree, RunsFromWhereverItIsMovedWithRelativeRunpaths) {
  expectTreeRuns(tree / "bin" / "varnhost", scratch.dir());
  // The build tree has the same layout: a copy of its bin/ and lib/ runs as well.
  for (const char* folder : {"bin", "lib"}) {
    // fs::copy makes only the last folder of its target, so the parent has to exist first.
    fs::create_directories(scratch.path("copy") / folder);
    fs::copy(fs::path(kBuild) / folder, scratch.path("copy") / folder, fs::copy_options::recursive);
  }
  expectTreeRuns(scratch.path("copy") / "bin" / "varnhost", scratch.dir());
  // Every binary names its libraries relative to itself, never by a folder of the build or the install.
  std::vector<fs::path> binaries = {tree / "bin" / "varnhost"};
  for (const std::string& library : kShippedLibraries) binaries.push_back(tree / "lib" / "varnwav" / library);
  for (const fs::path& binary : binaries) {
    const CommandResult dynamic = runCommand("readelf -d " + shellQuote(binary.string()));
    ASSERT_EQ(dynamic.status, 0) << dynamic.err;
    std::smatch runpath;
    // readelf prints a line ending like "(RUNPATH) Library runpath: [$ORIGIN]", and the group
    // takes the text between the brackets. A binary with no runpath, or with the older RPATH tag,
    // does not match and fails.
    ASSERT_TRUE(std::regex_search(dynamic.out, runpath, std::regex(R"(\(RUNPATH\)\s+Library runpath: \[([^\]]*)\])")))
        << binary;
    // The program goes from bin/ over to lib/varnwav, while the libraries lie side by side and
    // need only their own folder.
    const std::string expected = binary.filename() == "varnhost" ? "$ORIGIN/../lib/varnwav" : "$ORIGIN";
    EXPECT_EQ(runpath[1].str(), expected) << binary;
  }
}

TEST_F(InstallTree, OneVersionInVarnhostDescribeAndTheChangelog) {
  const std::string varnhost = shellQuote((tree / "bin" / "varnhost").string());
  const CommandResult text = runClean(varnhost + " describe");
  ASSERT_EQ(text.status, 0) << text.err;
  // The newline closes the match, so a longer version that merely begins with this one does not
  // pass. The padding after the colon is part of the expected text.
  EXPECT_NE(text.out.find("version:           " + kVersion + "\n"), std::string::npos) << text.out;
  const CommandResult json = runClean(varnhost + " describe --json");
  ASSERT_EQ(json.status, 0) << json.err;
  EXPECT_NE(json.out.find("\"version\": \"" + kVersion + "\""), std::string::npos) << json.out;

  std::istringstream changelog(slurp(tree / "share" / "doc" / "varnwav" / "CHANGELOG.md"));
  std::string line;
  // Stops at the first second-level heading and leaves it in line. If the file has none, the loop
  // runs to the end and the comparison below fails.
  while (std::getline(changelog, line) && line.rfind("## ", 0) != 0) {
  }
  EXPECT_EQ(line, "## " + kVersion) << "the changelog's newest entry";
}

TEST_F(InstallTree, AHostBuildsAgainstTheInstalledApiWithCmakeAndPkgConfig) {
  requireTool("pkg-config");
  const std::string consumer = kSource + "/tests/install/consumer";
  const std::string build = scratch.path("consumer-cmake").string();
  // The search path is the moved tree, not the /opt/varn it was installed for, so the package has
  // to work from its new place.
  const CommandResult configured = runCommand("cmake -G Ninja -S " + shellQuote(consumer) + " -B " + shellQuote(build) +
                                              " -DCMAKE_PREFIX_PATH=" + shellQuote(tree.string()));
  ASSERT_EQ(configured.status, 0) << configured.out << configured.err;
  const CommandResult built = runCommand("cmake --build " + shellQuote(build));
  ASSERT_EQ(built.status, 0) << built.out << built.err;

  // The .pc names the prefix it was installed with, as pkg-config expects.
  const std::string pc = slurp(tree / "share" / "pkgconfig" / "varnwav.pc");
  EXPECT_NE(pc.find("prefix=/opt/varn\nincludedir=${prefix}/include\n"), std::string::npos) << pc;
  // The moved tree answers with --define-prefix, and a tree under a sysroot with PKG_CONFIG_SYSROOT_DIR.
  const fs::path sysroot = scratch.path("sysroot");
  fs::create_directories(sysroot / "opt");
  // pkg-config puts the sysroot in front of the recorded prefix, so the copy must sit at opt/varn
  // below it for the paths to exist.
  fs::copy(tree, sysroot / "opt" / "varn", fs::copy_options::recursive | fs::copy_options::copy_symlinks);
  struct PkgConfigCase {
    const char* name;
    std::string pkg;
    fs::path root;  // where the headers and the module are found
  };
  // With --define-prefix the prefix comes from the place of the .pc file: share/pkgconfig under
  // the moved tree gives the tree itself. PKG_CONFIG_LIBDIR replaces the default search folders,
  // so the sysroot case cannot pick up another varnwav.pc. Each command ends in a space because
  // the options are appended to it.
  const PkgConfigCase cases[] = {
      {"moved",
       "PKG_CONFIG_PATH=" + shellQuote((tree / "share" / "pkgconfig").string()) + " pkg-config --define-prefix ", tree},
      {"sysroot",
       "PKG_CONFIG_SYSROOT_DIR=" + shellQuote(sysroot.string()) + " PKG_CONFIG_LIBDIR=" +
           shellQuote((sysroot / "opt" / "varn" / "share" / "pkgconfig").string()) + " pkg-config ",
       sysroot / "opt" / "varn"},
  };
  // Starts with the host that CMake built; the loop adds one per pkg-config case, and all of them
  // then run through the same checks.
  std::vector<std::string> hosts = {build + "/consumer"};
  for (const PkgConfigCase& c : cases) {
    SCOPED_TRACE(c.name);
    const CommandResult version = runCommand(c.pkg + "--modversion varnwav");
    EXPECT_EQ(version.out, kVersion + "\n") << version.err;
    const CommandResult cflags = runCommand(c.pkg + "--cflags varnwav");
    // An exact match, including the space that follows the last flag in the output.
    EXPECT_EQ(cflags.out, "-I" + (c.root / "include").string() + " \n") << cflags.err;
    // In the sysroot case the variable must come back with the sysroot in front as well, or the
    // host compiled below would look for the module under /opt/varn.
    const CommandResult module = runCommand(c.pkg + "--variable=module varnwav");
    EXPECT_EQ(module.out, (c.root / "lib" / "varnwav" / "VarnWav.varn").string() + "\n") << module.err;
    const std::string program = scratch.path(std::string("consumer-pkg-config-") + c.name).string();
    // The shell receives \" around the module path, so the quotes reach the compiler and the macro
    // becomes a string literal. The $(...) parts are left unquoted so that the shell splits them
    // into separate flags, which means their paths must hold no spaces.
    const CommandResult compiled =
        runCommand("c++ -std=c++17 -o " + shellQuote(program) + " " + shellQuote(consumer + "/consumer.cpp") + " $(" +
                   c.pkg + "--cflags varnwav) -DVARNWAV_MODULE_PATH=\\\"$(" + c.pkg +
                   "--variable=module varnwav)\\\" $(" + c.pkg + "--libs varnwav)");
    ASSERT_EQ(compiled.status, 0) << compiled.err;
    hosts.push_back(program);
  }

  for (const std::string& host : hosts) {
    // Run without arguments, so the host loads the module path it was compiled with.
    const CommandResult ran = runClean(shellQuote(host));
    EXPECT_EQ(ran.status, 0) << host << ": " << ran.err;
    EXPECT_NE(ran.out.find("identifier " + kIdentifier + "\n"), std::string::npos) << ran.out;
    EXPECT_NE(ran.out.find("import Wave PCM wav bwf\n"), std::string::npos) << ran.out;
    // The two numbers are the module's results for the describe and the shutdown calls.
    EXPECT_NE(ran.out.find("results 0 0\n"), std::string::npos) << ran.out;
    EXPECT_NE(ran.out.find("version " + kVersion + "\n"), std::string::npos) << ran.out;
  }
}

// The words of the first column of a help section ("Subcommands:" or the options of "Options:").
std::set<std::string> helpSection(const std::string& help, const std::string& section, const std::regex& item) {
  std::set<std::string> found;
  std::istringstream lines(help);
  bool inside = false;
  for (std::string line; std::getline(lines, line);) {
    // A line that starts in the first column opens or closes the section; blank and indented lines
    // leave the state alone. With "Options:" wanted, that heading turns it on and the next
    // unindented line turns it off.
    if (!line.empty() && line[0] != ' ') inside = line == section;
    std::smatch match;
    if (inside && std::regex_search(line, match, item)) found.insert(match[1].str());
  }
  return found;
}

// Splits at whitespace into a set, so neither the order nor repeats of the replies count in a
// comparison.
std::set<std::string> words(const std::string& text) {
  std::istringstream in(text);
  std::set<std::string> out;
  for (std::string word; in >> word;) out.insert(word);
  return out;
}

TEST_F(InstallTree, CompletionAndManPageKnowEveryCommandAndOption) {
  const std::string varnhost = shellQuote((tree / "bin" / "varnhost").string());
  const std::string completion = shellQuote((tree / "share" / "bash-completion" / "completions" / "varnhost").string());
  // What the completion offers after the words typed so far (the last one is being completed).
  auto complete = [&](const std::string& typed) {
    // The typed text goes unquoted into a bash array, so bash parses it and '' becomes an empty
    // last word. For "in" the array is (varnhost in), and the index of the word being completed is
    // 2 - 1 = 1.
    const CommandResult ran =
        runCommand("bash -c " + shellQuote("source " + completion + "; COMP_WORDS=(varnhost " + typed +
                                           "); COMP_CWORD=$((${#COMP_WORDS[@]} - 1)); "
                                           "_varnhost; echo \"${COMPREPLY[*]}\""));
    EXPECT_EQ(ran.status, 0) << ran.err;
    return words(ran.out);
  };
  EXPECT_EQ(complete("in"), std::set<std::string>{"info"});
  EXPECT_EQ(complete("convert a.wav b.wav --sample-type s2"), (std::set<std::string>{"s20", "s24"}));
  // The value of --plugin comes before the subcommand and must not be taken for it.
  EXPECT_EQ(complete("--plugin x.varn tone --sec"), std::set<std::string>{"--seconds"});

  // File names with spaces and shell characters: one reply each, whatever quoting the word was typed with.
  const fs::path names = scratch.path("names");
  fs::create_directories(names);
  for (const char* name : {"my tone.wav", "my other.wav", "it's.wav", "a$b.wav", "semi;colon.wav"}) {
    writeFile(names / name, {});
  }
  // The words arrive as positional parameters, with _ filling $0, so quotes and backslashes stay
  // as typed instead of being parsed by bash. For info and my, $# is 2, the index of "my" after
  // varnhost. Replies are printed one to a line so that spaces inside a name survive.
  auto completeNames = [&](const std::vector<std::string>& typed) {
    std::string words;
    for (const std::string& word : typed) words += " " + shellQuote(word);
    const CommandResult ran = runCommand(
        "cd " + shellQuote(names.string()) + " && bash -c " +
        shellQuote("source " + completion +
                   "; COMP_WORDS=(varnhost \"$@\"); COMP_CWORD=$#; _varnhost; printf '%s\\n' \"${COMPREPLY[@]}\"; "
                   "complete -p varnhost") +
        " _" + words);
    EXPECT_EQ(ran.status, 0) << ran.err;
    std::istringstream lines(ran.out);
    std::set<std::string> replies;
    for (std::string line; std::getline(lines, line);) {
      if (line.rfind("complete ", 0) == 0) {
        // complete -p prints the registration to the same output, after the replies. With -o
        // filenames readline does the escaping, so the replies themselves are plain names.
        EXPECT_NE(line.find("-o filenames"), std::string::npos) << "readline quotes what it inserts: " << line;
      } else if (!line.empty()) {
        // With no replies printf still prints one empty line, which is dropped here.
        replies.insert(line);
      }
    }
    return replies;
  };
  EXPECT_EQ(completeNames({"info", "my"}), (std::set<std::string>{"my tone.wav", "my other.wav"}));
  EXPECT_EQ(completeNames({"info", "my\\ t"}), std::set<std::string>{"my tone.wav"});
  EXPECT_EQ(completeNames({"info", "\"my t"}), std::set<std::string>{"my tone.wav"});
  EXPECT_EQ(completeNames({"info", "'it"}), std::set<std::string>{"it's.wav"});
  EXPECT_EQ(completeNames({"info", "it\\'"}), std::set<std::string>{"it's.wav"});
  EXPECT_EQ(completeNames({"convert", "a\\$"}), std::set<std::string>{"a$b.wav"});
  EXPECT_EQ(completeNames({"--plugin", "semi\\;"}), std::set<std::string>{"semi;colon.wav"});

  const CommandResult help = runClean(varnhost + " --help");
  // Exactly two spaces before the name, so a description wrapped onto a deeper indent is not read
  // as a command.
  const std::set<std::string> commands = helpSection(help.out, "Subcommands:", std::regex(R"(^  ([a-z-]+)\s)"));
  // The lower bound keeps the loop below from passing without checking anything if the help text
  // changes its layout.
  ASSERT_GE(commands.size(), 9u) << help.out;
  EXPECT_EQ(complete("''"), commands);
  const std::string man = slurp(tree / "share" / "man" / "man1" / "varnhost.1");
  // Takes the long name and skips a short form joined to it by a comma: "-o,--output" would give
  // "--output". An option with only a short form is not collected.
  const std::regex option(R"(^\s+(?:-\w,)?(--[a-z-]+))");
  for (const std::string& command : commands) {
    // The page's source writes a hyphen as \-, so a command a-b is looked up as a\-b. The closing
    // quote is left out of the search, since the heading may go on after the name.
    const std::string heading = std::regex_replace(command, std::regex("-"), "\\-");
    EXPECT_NE(man.find(".SS \"" + heading), std::string::npos) << command << " in the man page";
    const CommandResult commandHelp = runClean(varnhost + " " + command + " --help");
    // Equality checks both directions: an option missing from the completion fails, and so does
    // one the help does not list.
    EXPECT_EQ(complete(command + " --"), helpSection(commandHelp.out, "Options:", option)) << command;
  }
  // -z discards the formatted page and -ww turns on all warnings. groff can warn and still exit
  // with 0, hence the check that its error stream is empty.
  const CommandResult rendered =
      runCommand("groff -man -ww -z " + shellQuote((tree / "share/man/man1/varnhost.1").string()));
  EXPECT_EQ(rendered.status, 0);
  EXPECT_EQ(rendered.err, "") << "groff's warnings on the man page";
}

// The Debian packages as a fresh machine installs them: dpkg into a root of its own with an empty package
// database; the libraries they depend on are the system's own, each an installed Debian package here. lintian
// passes both without an error or a warning (overrides say why where one is justified).
TEST(DebianPackage, InstallsIntoAScratchRootRunsAndPassesLintian) {
  requireTool("dpkg-deb");
  requireTool("dpkg-shlibdeps");
  requireTool("lintian");
  ScratchDir scratch;
  const CommandResult made =
      runCommand("make -s -C " + shellQuote(kSource) + " debian-packages BUILD=" + shellQuote(kBuild));
  ASSERT_EQ(made.status, 0) << made.out << made.err;
  // The package version is the program's plus a Debian revision: 1.2.3 would give
  // varnwav_1.2.3-1_amd64.deb. The architecture is fixed in the names, so the test expects an
  // amd64 build.
  const std::string full = kVersion + "-1";
  const fs::path deb = fs::path(kBuild) / "packages" / ("varnwav_" + full + "_amd64.deb");
  const fs::path dev = fs::path(kBuild) / "packages" / ("varnwav-dev_" + full + "_amd64.deb");
  ASSERT_TRUE(fs::exists(deb)) << deb;
  ASSERT_TRUE(fs::exists(dev)) << dev;

  const CommandResult lint =
      runCommand("lintian --fail-on error,warning " + shellQuote(deb.string()) + " " + shellQuote(dev.string()));
  EXPECT_EQ(lint.status, 0) << lint.out << lint.err;
  // Stricter than the status, which follows only errors and warnings: whatever lintian prints
  // fails the test.
  EXPECT_EQ(lint.out, "") << "lintian's tags";

  const fs::path root = scratch.path("root");
  fs::create_directories(root / "var" / "lib" / "dpkg" / "info");
  fs::create_directories(root / "var" / "lib" / "dpkg" / "updates");
  // An empty status file is a valid database with no packages in it.
  writeFile(root / "var" / "lib" / "dpkg" / "status", {});
  // The empty database holds none of the dependencies, so dpkg would refuse to configure the
  // package without --force-depends. --force-script-chrootless runs maintainer scripts without a
  // chroot into this root, which has no shell.
  const std::string dpkg = "dpkg --root=" + shellQuote(root.string()) + " --force-depends --force-script-chrootless ";
  CommandResult installed = runCommand(dpkg + "--install " + shellQuote(deb.string()));
  ASSERT_EQ(installed.status, 0) << installed.out << installed.err;
  expectTreeRuns(root / "usr" / "bin" / "varnhost", scratch.dir());
  EXPECT_TRUE(fs::exists(root / "usr" / "share" / "doc" / "varnwav" / "changelog.gz"));
  EXPECT_TRUE(fs::exists(root / "usr" / "share" / "man" / "man1" / "varnhost.1.gz"));
  // The development files come with varnwav-dev only.
  EXPECT_FALSE(fs::exists(root / "usr" / "include" / "varnwav"));
  EXPECT_FALSE(fs::exists(root / "usr" / "lib" / "cmake" / "VarnWav"));
  // Has to follow the two checks above, which hold only while the runtime package is alone in the
  // root. It also needs that package's files to be there already.
  installed = runCommand(dpkg + "--install " + shellQuote(dev.string()));
  ASSERT_EQ(installed.status, 0) << installed.out << installed.err;
  EXPECT_TRUE(fs::exists(root / "usr" / "include" / "varnwav" / "VarnRequests.h"));
  EXPECT_TRUE(fs::exists(root / "usr" / "lib" / "cmake" / "VarnWav" / "VarnWavConfig.cmake"));
  const std::string pc = slurp(root / "usr" / "share" / "pkgconfig" / "varnwav.pc");
  EXPECT_EQ(pc.rfind("prefix=/usr\n", 0), 0u) << pc;
  for (const char* package : {"varnwav", "varnwav-dev"}) {
    const fs::path docs = root / "usr" / "share" / "doc" / package;
    EXPECT_EQ(slurp(docs / "copyright")
                  .rfind("Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/", 0),
              0u)
        << package;
    EXPECT_TRUE(fs::exists(docs / "changelog.Debian.gz")) << package;
  }
  const CommandResult devDepends = runCommand("dpkg-deb -f " + shellQuote(dev.string()) + " Depends");
  // The dependency is on exactly the same version and revision, so the headers cannot be paired
  // with another build of the module.
  EXPECT_EQ(devDepends.out, "varnwav (= " + full + ")\n");

  const CommandResult depends = runCommand("dpkg-deb -f " + shellQuote(deb.string()) + " Depends");
  ASSERT_EQ(depends.status, 0) << depends.err;
  std::smatch name;
  std::string rest = depends.out;
  int count = 0;
  // Each match takes one package name, an optional version in brackets and the separator. "libc6
  // (>= 2.34), libfltk1.3" gives libc6, then libfltk1.3. Of alternatives joined by | only the last
  // is seen, as the others have no comma or line end after them.
  while (std::regex_search(rest, name, std::regex(R"(([a-z0-9][a-z0-9.+-]+)(?: \([^)]*\))?(?:,|\n|$))"))) {
    // No --root here: this asks the database of the machine running the test, not the scratch one.
    const CommandResult present = runCommand("dpkg -s " + shellQuote(name[1].str()));
    EXPECT_EQ(present.status, 0) << name[1] << " in Depends is not an installed package";
    ++count;
    // name points into rest, so it must not be read after this assignment.
    rest = name.suffix();
  }
  // Guards against a pattern that matches nothing, which would let the loop pass without a single
  // check.
  EXPECT_GE(count, 3) << depends.out;
  EXPECT_NE(depends.out.find("libfltk1.3"), std::string::npos) << depends.out;
}

}  // namespace
}  // namespace varntest
