// What the plug-in says about itself, and the module's lifetime from start-up to shutdown.
#include <gtest/gtest.h>

#include "ModuleFixture.h"
#include "TestFiles.h"
#include "krui/ImageProvider.h"
#include "tovcore/Error.h"
#include "tovui/ResourceManager.h"
#include "tovui/Supplier.h"

using varntest::ModuleTest;
using Calls = std::vector<std::string>;

class Identity : public ModuleTest {};

TEST_F(Identity, DescribesItselfInOrder) {
  varnhost::HostPlugInInfo info(&log);
  EXPECT_EQ(call(0, 0, &info), 0);
  EXPECT_EQ(log.calls, (Calls{
                           "request.setInterfaceVersion(1, 2)",
                           "request.setIdentity(60DF8553-00C8-4fd7-8A07-6F25E30AB79C, Cantrel Wave Varn plug-in)",
                           "request.addImportFormat(Wave PCM, 0, [wav,bwf], 0)",
                           "request.addExportFormat(Wave PCM, 0, [wav,bwf], 0)",
                       }));
  EXPECT_EQ(call(2, 0, nullptr), 0);
}

TEST_F(Identity, StartUpMakesTheModuleObjectsAndShutdownReleasesThemAll) {
  EXPECT_EQ(tovui::OS_ResourceManager::LiveCount(), 0);
  startModule();
  EXPECT_EQ(tovui::OS_ResourceManager::LiveCount(), 1);
  EXPECT_EQ(KrUIToolkit::ImageProvider::LiveCount(), 1);
  EXPECT_EQ(tovui::scriber::SupplierInterface::LiveCount(), 1);
  startModule();  // a second start-up replaces, never leaks
  EXPECT_EQ(tovui::OS_ResourceManager::LiveCount(), 1);
  EXPECT_EQ(KrUIToolkit::ImageProvider::LiveCount(), 1);
  EXPECT_EQ(call(2, 0, nullptr), 0);
  EXPECT_EQ(tovui::OS_ResourceManager::LiveCount(), 0);
  EXPECT_EQ(KrUIToolkit::ImageProvider::LiveCount(), 0);
  EXPECT_EQ(tovui::scriber::SupplierInterface::LiveCount(), 0);
}

namespace {
void expectContractViolation(const std::function<void()>& action) {
  try {
    action();
    FAIL() << "no contract violation";
  } catch (const tovcore::Error& e) {
    EXPECT_EQ(e.keyString(),
              "$$$/tovcore/utility/Error/Contract/InputContractViolation=An input contract violation has occurred!");
    EXPECT_EQ(e.level(), 0);
    EXPECT_EQ(e.module(), 105u);
    EXPECT_EQ(e.code(), 25);
    EXPECT_TRUE(e.flag());
  }
}
}  // namespace

TEST_F(Identity, ShutdownWithoutStartUpIsAContractViolation) {
  expectContractViolation([&] { call(2, 0, nullptr); });
}

TEST_F(Identity, ShutdownTwiceIsAContractViolation) {
  startModule();
  ASSERT_EQ(call(2, 0, nullptr), 0);
  expectContractViolation([&] { call(2, 0, nullptr); });
}

TEST(ModuleExports, OnlyVarnInterface) {
  const auto result = varntest::runCommand(std::string("nm -D --defined-only ") + VARNWAV_MODULE_PATH);
  ASSERT_EQ(result.status, 0) << result.err;
  std::vector<std::string> symbols;
  std::istringstream lines(result.out);
  std::string line;
  while (std::getline(lines, line)) {
    if (!line.empty()) symbols.push_back(line.substr(line.rfind(' ') + 1));
  }
  EXPECT_EQ(symbols, (std::vector<std::string>{"VarnInterface"}));
}
