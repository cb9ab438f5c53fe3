// The header-only libraries varnhost uses, from their Debian packages, compiled for Windows: CLI11 reads a
// command line, nlohmann_json carries text beyond ASCII through a document and back.
#include <gtest/gtest.h>

#include <CLI/CLI.hpp>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace varntest {
namespace {

TEST(HeaderLibraries, CliReadsOptionsAndPositionals) {
  CLI::App app{"test"};
  int level = 0;
  std::vector<std::string> files;
  app.add_option("--level", level);
  app.add_option("files", files);
  app.parse("--level 7 a.wav b.wav", false);
  EXPECT_EQ(level, 7);
  EXPECT_EQ(files, (std::vector<std::string>{"a.wav", "b.wav"}));
}

TEST(HeaderLibraries, JsonKeepsTextBeyondAscii) {
  const std::string name = "\xc3\xa9t\xc3\xa9 \xf0\x9f\x8e\xb5.wav";
  const nlohmann::json document = nlohmann::json::parse(nlohmann::json{{"name", name}, {"rate", 48000}}.dump());
  EXPECT_EQ(document.at("name").get<std::string>(), name);
  EXPECT_EQ(document.at("rate").get<int>(), 48000);
}

}  // namespace
}  // namespace varntest
