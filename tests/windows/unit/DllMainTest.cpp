// The library entry as Windows calls it, linked directly: DllMain with the system's reason values, and the
// contract violations of the module naming Module_WIN with their lines.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "Common/Module/Module.h"
#include "ContractViolation.h"

// Called here as a plain function: these calls load and free no library, so each test picks the
// instance, the reason and the order itself.
extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved);

namespace {

HINSTANCE thisProgram() { return ::GetModuleHandleW(nullptr); }

using varntest::contractViolationOf;

TEST(DllMain, SetsTheInstanceOnAttachClearsItOnDetachAndIgnoresThreadReasons) {
  const HINSTANCE instance = thisProgram();
  EXPECT_EQ(DllMain(instance, DLL_PROCESS_ATTACH, nullptr), TRUE);
  EXPECT_EQ(varn::moduleInstance(), instance);
  // The null instance makes a wrong store visible, since the earlier one must survive. 4 and
  // 0xFFFFFFFF lie outside the reasons Windows defines, 0 to 3.
  for (const DWORD reason : {DWORD{DLL_THREAD_ATTACH}, DWORD{DLL_THREAD_DETACH}, DWORD{4}, DWORD{0xFFFFFFFF}}) {
    EXPECT_EQ(DllMain(nullptr, reason, nullptr), TRUE) << reason;
    EXPECT_EQ(varn::moduleInstance(), instance) << "reason " << reason << " changes nothing";
  }
  // Windows passes a non-null reserved pointer when the process is ending and null for
  // FreeLibrary; the instance is cleared in the first case too.
  EXPECT_EQ(DllMain(instance, DLL_PROCESS_DETACH, reinterpret_cast<LPVOID>(1)), TRUE);
  EXPECT_EQ(varn::moduleInstance(), nullptr);
}

TEST(DllMain, ContractViolationsNameModuleWinAndTheirLines) {
  // Puts the instance back to null whatever ran before, which the first violation below depends
  // on. The expected texts hold line numbers of Module_WIN.cpp, so moving those checks means
  // changing them here.
  DllMain(nullptr, DLL_PROCESS_DETACH, nullptr);
  const std::string path = "Common/Module/private/win/Module_WIN.cpp";
  EXPECT_NE(contractViolationOf([] { varn::initializeModule(); }).find("sDLLInstance != 0 (" + path + ":50)"),
            std::string::npos);
  EXPECT_NE(contractViolationOf([] { varn::getResourceManager(); }).find("sResourceManager != 0 (" + path + ":44)"),
            std::string::npos);
  EXPECT_NE(contractViolationOf([] { varn::terminateModule(); }).find("sResourceManager != 0 (" + path + ":57)"),
            std::string::npos);
}

TEST(DllMain, AnAttachedModuleStartsAndStops) {
  DllMain(thisProgram(), DLL_PROCESS_ATTACH, nullptr);
  varn::initializeModule();
  EXPECT_EQ(varn::getResourceManager()->Module(), thisProgram());
  varn::terminateModule();
  // Termination drops the resource manager, so asking for it again must be a violation.
  EXPECT_EQ(contractViolationOf([] { varn::getResourceManager(); }).find("no violation"), std::string::npos);
  DllMain(thisProgram(), DLL_PROCESS_DETACH, nullptr);
}

}  // namespace
