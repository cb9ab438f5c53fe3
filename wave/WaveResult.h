#pragma once
// What a container operation answers: done, with its value where it makes one, or the WaveError that says why
// not. The host's streams report a failure by throwing; the container catches it where it is entered
// (catchStreamFailures), so that no failure leaves wave/ in any other way.
#include <exception>
#include <utility>

#include "wave/WaveError.h"

namespace varn {

// The value of an operation that makes none.
struct Done {};

template <typename T = Done>
class [[nodiscard]] WaveResult {
 public:
  WaveResult() = default;
  WaveResult(T value) : value_(std::move(value)) {}                     // NOLINT: a value reads as success
  WaveResult(const WaveError& error) : failed_(true), error_(error) {}  // NOLINT: an error reads as failure

  bool ok() const { return !failed_; }
  explicit operator bool() const { return ok(); }
  // Why it failed. A failure may carry kWaveOk: failed, for no reason the user is told of.
  const WaveError& error() const { return error_; }
  T& value() { return value_; }
  const T& value() const { return value_; }
  T take() { return std::move(value_); }

 private:
  T value_{};
  bool failed_ = false;
  WaveError error_{};
};

inline WaveError waveError(std::uint32_t code, std::uint32_t formatTag = 0) { return WaveError{code, formatTag}; }

// Runs one entry into the container: a failure thrown by a host stream, a parser or an allocation becomes the
// failure `onThrow`.
template <typename Operation>
auto catchStreamFailures(std::uint32_t onThrow, Operation&& operation) -> decltype(operation()) {
  try {
    return operation();
  } catch (const std::exception&) {
    return waveError(onThrow);
  }
}

}  // namespace varn
