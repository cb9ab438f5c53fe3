/*
 * Gives each test a folder of its own and the small helpers around it: whole-file reads and
 * writes, a check for a needed tool, and quoting for the shell. The test's name is read when the
 * folder is made and its result when the object goes, so a ScratchDir belongs inside the running
 * test.
 */
#include "TestFiles.h"

#include <fstream>
#include <gtest/gtest.h>
#include <random>
#include <sstream>

namespace varntest {

ScratchDir::ScratchDir() {
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string name = info ? std::string(info->test_suite_name()) + "." + info->name() : "scratch";
  // A parameterized test has slashes in its name; left in, they would nest folders.
  for (char& c : name) {
    if (c == '/') c = '_';
  }
  std::random_device random;
  dir_ = std::filesystem::path(VARNWAV_BINARY_DIR) / "test-scratch" / (name + "-" + std::to_string(random()));
  std::filesystem::create_directories(dir_);
}

ScratchDir::~ScratchDir() {
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  // The folder of a failed test stays for inspection; outside a test there is no result and it
  // goes.
  if (info == nullptr || !info->result()->Failed()) {
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
}

void writeFile(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

std::vector<std::uint8_t> readFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path.string());
  return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
}

void requireTool(const std::string& tool) {
  const CommandResult found = runCommand("command -v " + shellQuote(tool));
  ASSERT_EQ(found.status, 0) << "the tool '" << tool << "' is missing: run `make deps`";
}

std::string shellQuote(const std::string& text) {
  std::string out = "'";
  for (char c : text) {
    if (c == '\'') {
      // No escape works inside single quotes, so the quote is closed, an escaped one added and a
      // new one opened: a'b becomes 'a'\''b'.
      out += "'\\''";
    } else {
      out += c;
    }
  }
  return out + "'";
}

}  // namespace varntest
