#pragma once
// What a contract violation of the module wrote to standard error (its condition, file and line), for tests that
// call the module's lifetime directly.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "tovcore/Error.h"

namespace varntest {

// "no violation" when the action threw none.
inline std::string contractViolationOf(const std::function<void()>& action) {
  testing::internal::CaptureStderr();
  try {
    action();
  } catch (const tovcore::Error& e) {
    EXPECT_EQ(e.code(), 25);
    return testing::internal::GetCapturedStderr();
  }
  testing::internal::GetCapturedStderr();
  return "no violation";
}

}  // namespace varntest
