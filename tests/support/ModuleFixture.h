#pragma once
// The built VarnWav.varn, loaded with dlopen as a host loads it, and a call log for the recording host objects.
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

#include "host/HostObjects.h"
#include "host/PluginModule.h"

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
    ASSERT_EQ(call(0, 0, &info), 0);
  }

  varnhost::PluginModule module;
  varnhost::CallLog log;
};

}  // namespace varntest
