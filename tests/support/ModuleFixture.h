#pragma once
// The built VarnWav.varn, loaded with dlopen as a host loads it, and a call log for the recording host objects.
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

#include "host/HostObjects.h"
#include "host/PluginModule.h"
#include "host/VarnValues.h"
#include "tovui/ResourceManager.h"

namespace varntest {

class ModuleTest : public ::testing::Test {
 protected:
  ModuleTest() : module(VARNWAV_MODULE_PATH) {}

  std::int32_t call(std::uint32_t selector, std::uint64_t parameter, void* request) {
    return module.call(selector, parameter, request);
  }
  // Selector 0 with a throwaway info request.
  void startModule() {
    varnhost::HostPlugInInfo info;
    ASSERT_EQ(call(varnapi::kSelectorDescribePlugIn, 0, &info), varnapi::kResultOk);
  }

  // A test that started the module and did not stop it gets it stopped here, once for every start-up left
  // (each shutdown matches one), so that leak checks see only real leaks.
  void TearDown() override {
    for (int left = 64; left > 0 && tovui::OS_ResourceManager::LiveCount() > 0; --left) {
      try {
        call(varnapi::kSelectorShutDown, 0, nullptr);
      } catch (...) {
        break;
      }
    }
  }

  varnhost::PluginModule module;
  varnhost::CallLog log;
};

}  // namespace varntest
