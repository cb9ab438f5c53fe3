// The module's entry and globals, linked directly: here no loader has run the entry, so the instance handle is
// whatever the test gives it.
#include <gtest/gtest.h>

#include "Common/Module/Module.h"
#include "ContractViolation.h"
#include "host/HostObjects.h"
#include "tovcore/Error.h"

// Calls the module's entry, start and stop functions by hand and checks the state they leave
// behind. The instance handle is shared by the whole process, so a test that depends on it first
// makes its own attach or detach call. Broken contracts come back from contractViolationOf as
// text, which the tests search for the failed condition.
extern "C" std::int32_t VarnInterface(std::uint32_t selector, std::uint64_t parameter, void* request);

namespace {
int moduleHandleStandIn;

using varntest::contractViolationOf;
}  // namespace

TEST(LibraryEntry, RecordsAndForgetsTheHandleAndAlwaysAnswersTrue) {
  void* handle = &moduleHandleStandIn;
  EXPECT_TRUE(varn::LibraryMain(handle, varn::kProcessAttach, nullptr));
  EXPECT_EQ(varn::moduleInstance(), handle);
  // The notifications pass null, so storing their argument by mistake would show as a lost handle
  // in the check below.
  EXPECT_TRUE(varn::LibraryMain(nullptr, varn::kThreadAttach, nullptr));
  EXPECT_TRUE(varn::LibraryMain(nullptr, varn::kThreadDetach, nullptr));
  EXPECT_TRUE(varn::LibraryMain(nullptr, 77, nullptr));
  EXPECT_EQ(varn::moduleInstance(), handle) << "thread notifications change nothing";
  // Detach gets the real handle here, so the null seen afterwards comes from clearing it, not from
  // storing the argument.
  EXPECT_TRUE(varn::LibraryMain(handle, varn::kProcessDetach, nullptr));
  EXPECT_EQ(varn::moduleInstance(), nullptr);
}

TEST(LibraryEntry, StartUpWithoutTheInstanceHandleIsAContractViolationAndDescribesNothing) {
  // Clears a handle an earlier test may have left, which keeps this test independent of their
  // order.
  varn::LibraryMain(nullptr, varn::kProcessDetach, nullptr);
  varnhost::CallLog log;
  varnhost::HostPlugInInfo info(&log);
  const std::string condition = contractViolationOf([&] { VarnInterface(0, 0, &info); });
  EXPECT_NE(condition.find("sDLLInstance != 0"), std::string::npos) << condition;
  EXPECT_NE(condition.find(":50"), std::string::npos) << condition;
  // The version is announced before the handle is checked; the log shows that nothing else reached
  // the host.
  EXPECT_EQ(log.calls, (std::vector<std::string>{"request.setInterfaceVersion(1, 2)"}));
}

TEST(LibraryEntry, TheResourceManagerIsAContractWhenTheModuleIsStopped) {
  const std::string condition = contractViolationOf([] { varn::getResourceManager(); });
  EXPECT_NE(condition.find("sResourceManager != 0"), std::string::npos) << condition;
  EXPECT_NE(condition.find(":44"), std::string::npos) << condition;
  const std::string atShutdown = contractViolationOf([] { varn::terminateModule(); });
  EXPECT_NE(atShutdown.find(":57"), std::string::npos) << atShutdown;
}

TEST(LibraryEntry, StartAndStopWithAHandle) {
  varn::LibraryMain(&moduleHandleStandIn, varn::kProcessAttach, nullptr);
  varn::initializeModule();
  EXPECT_NE(varn::getResourceManager(), nullptr);
  EXPECT_NE(varn::getImageProvider(), nullptr);
  EXPECT_EQ(varn::getDrawingSupplier(), varn::getDrawingSupplier()) << "made once and kept";
  varn::terminateModule();
  EXPECT_EQ(varn::getImageProvider(), nullptr);
}
