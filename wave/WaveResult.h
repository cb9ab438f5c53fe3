#pragma once
// What a container operation answers: done, with its value where it makes one, or the WaveError that says why
// not. The host's streams report a failure by throwing; the container catches it where it is entered
// (catchStreamFailures), so that no failure leaves wave/ in any other way.
#include <exception>
#include <utility>
#include <variant>

#include "wave/WaveError.h"

namespace varn {

// The value of an operation that makes none.
struct Done {};

// Either the value or the error, never both: a success has no error to ask for, a failure no value.
template <typename T = Done>
class [[nodiscard]] WaveResult {
 public:
  WaveResult() = default;
  WaveResult(T value) : outcome_(std::in_place_index<0>, std::move(value)) {}      // NOLINT: a value reads as success
  WaveResult(const WaveError& error) : outcome_(std::in_place_index<1>, error) {}  // NOLINT: an error, failure

  bool ok() const { return outcome_.index() == 0; }
  explicit operator bool() const { return ok(); }
  // Why it failed; only of a failure.
  const WaveError& error() const { return std::get<1>(outcome_); }
  // The value; only of a success.
  T& value() { return std::get<0>(outcome_); }
  const T& value() const { return std::get<0>(outcome_); }
  T take() { return std::move(std::get<0>(outcome_)); }

 private:
  std::variant<T, WaveError> outcome_;
};

inline WaveError waveError(WaveErrorCode code, std::uint32_t formatTag = 0) { return WaveError{code, formatTag}; }

// Runs one entry into the container: a failure thrown by a host stream, a parser or an allocation becomes the
// failure `onThrow`.
template <typename Operation>
auto catchStreamFailures(WaveErrorCode onThrow, Operation&& operation) -> decltype(operation()) {
  try {
    return operation();
  } catch (const std::exception&) {
    return waveError(onThrow);
  }
}

}  // namespace varn
