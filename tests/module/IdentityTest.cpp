// What the plug-in says about itself, and the module's lifetime from start-up to shutdown.
#include <gtest/gtest.h>

#include <atomic>
#include <latch>
#include <thread>

#include "ModuleFixture.h"
#include "TestFiles.h"
#include "VarnValues.h"
#include "krui/ImageProvider.h"
#include "tovcore/Error.h"
#include "tovui/ResourceManager.h"
#include "tovui/Supplier.h"

using varntest::ModuleTest;
using Calls = std::vector<std::string>;

class Identity : public ModuleTest {};

namespace {
// How many of each module object exist: resource manager, image provider, drawing supplier.
std::vector<int> moduleObjects() {
  return {tovui::OS_ResourceManager::LiveCount(), KrUIToolkit::ImageProvider::LiveCount(),
          tovui::scriber::SupplierInterface::LiveCount()};
}
const std::vector<int> kStarted{1, 1, 1};
const std::vector<int> kStopped{0, 0, 0};
}  // namespace

TEST_F(Identity, DescribesItselfInOrder) {
  varnhost::HostPlugInInfo info(&log);
  EXPECT_EQ(call(varnapi::kSelectorDescribePlugIn, 0, &info), varnapi::kResultOk);
  EXPECT_EQ(log.calls, (Calls{
                           "request.setInterfaceVersion(1, 2)",
                           "request.setIdentity(60DF8553-00C8-4fd7-8A07-6F25E30AB79C, Cantrel Wave Varn plug-in)",
                           "request.addImportFormat(Wave PCM, 0, [wav,bwf], 0)",
                           "request.addExportFormat(Wave PCM, 0, [wav,bwf], 0)",
                       }));
  EXPECT_EQ(call(varnapi::kSelectorShutDown, 0, nullptr), varnapi::kResultOk);
}

// A host that asks for the module's version on selector 0 gets it last, from the module's version resource; one
// that passes 0 (every host built before the version) sees the calls above and nothing more.
TEST_F(Identity, TellsItsVersionWhenAskedOnSelector0) {
  varnhost::HostPlugInInfo info(&log);
  EXPECT_EQ(call(varnapi::kSelectorDescribePlugIn, varnapi::kDescribeWithModuleVersion,
                 varnapi::requestPointer<varnapi::PlugInInfoRequest>(&info)),
            varnapi::kResultOk);
  ASSERT_EQ(log.calls.size(), 5u);
  EXPECT_EQ(log.calls.back(), "request.setModuleVersion(" VARNWAV_VERSION ")");
  EXPECT_EQ(info.moduleVersion, VARNWAV_VERSION);
  EXPECT_EQ(call(varnapi::kSelectorShutDown, 0, nullptr), varnapi::kResultOk);
  // Any other parameter asks for nothing more.
  log.calls.clear();
  EXPECT_EQ(call(varnapi::kSelectorDescribePlugIn, 2, &info), varnapi::kResultOk);
  EXPECT_EQ(log.calls.size(), 4u);
  EXPECT_EQ(call(varnapi::kSelectorShutDown, 0, nullptr), varnapi::kResultOk);
}

TEST_F(Identity, StartUpMakesTheModuleObjectsAndShutdownReleasesThemAll) {
  EXPECT_EQ(moduleObjects(), kStopped);
  startModule();
  EXPECT_EQ(moduleObjects(), kStarted);
  EXPECT_EQ(call(varnapi::kSelectorShutDown, 0, nullptr), varnapi::kResultOk);
  EXPECT_EQ(moduleObjects(), kStopped);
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

// Each start-up is matched by a shutdown: a second start-up shares the first one's objects, which stay until
// the shutdown that matches the last start-up.
TEST_F(Identity, StartUpsAreCountedAndTheLastShutdownReleases) {
  startModule();
  startModule();
  EXPECT_EQ(moduleObjects(), kStarted);
  ASSERT_EQ(call(varnapi::kSelectorShutDown, 0, nullptr), varnapi::kResultOk);
  EXPECT_EQ(moduleObjects(), kStarted);
  ASSERT_EQ(call(varnapi::kSelectorShutDown, 0, nullptr), varnapi::kResultOk);
  EXPECT_EQ(moduleObjects(), kStopped);
  expectContractViolation([&] { call(varnapi::kSelectorShutDown, 0, nullptr); });
}

TEST_F(Identity, ShutdownWithoutStartUpIsAContractViolation) {
  expectContractViolation([&] { call(varnapi::kSelectorShutDown, 0, nullptr); });
}

TEST_F(Identity, ShutdownTwiceIsAContractViolation) {
  startModule();
  ASSERT_EQ(call(varnapi::kSelectorShutDown, 0, nullptr), varnapi::kResultOk);
  expectContractViolation([&] { call(varnapi::kSelectorShutDown, 0, nullptr); });
}

// Hosts start and stop the module from whatever thread loads a plug-in: each start-up is matched by one
// shutdown, and the module's objects live from the first start-up to the last shutdown. Real threads race
// here; before start-up and shutdown were counted under a lock, a few hundred rounds freed a resource manager
// twice or raised the contract violation from a shutdown that had a start-up of its own.
TEST_F(Identity, StartUpAndShutdownFromSeveralThreadsAtOnce) {
  constexpr int kThreads = 8;
  constexpr int kRounds = 300;
  std::atomic<int> failures{0};
  std::latch ready(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&] {
      ready.arrive_and_wait();
      for (int round = 0; round < kRounds; ++round) {
        try {
          varnhost::HostPlugInInfo info;
          if (call(varnapi::kSelectorDescribePlugIn, 0, &info) != varnapi::kResultOk || info.identifier.empty())
            ++failures;
          if (call(varnapi::kSelectorShutDown, 0, nullptr) != varnapi::kResultOk) ++failures;
        } catch (...) {
          ++failures;
        }
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(failures.load(), 0);
  EXPECT_EQ(moduleObjects(), kStopped);
  expectContractViolation(
      [&] { call(varnapi::kSelectorShutDown, 0, nullptr); });  // every start-up was matched: the module is stopped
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
