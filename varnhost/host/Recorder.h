#pragma once
// What every host object shares: where its calls are recorded and under which name, and the words a record
// gives a call's arguments.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "CallLog.h"
#include "VarnRequests.h"

namespace varnhost {

std::string utf8(const char16_t* text);
std::u16string utf16(const std::string& text);

// Base of every host object: where its calls are recorded, and under which name.
class Recorder {
 public:
  Recorder(CallLog* log, std::string name) : log_(log), name_(std::move(name)) {}
  CallLog* log() const { return log_; }
  void setLog(CallLog* log) { log_ = log; }

 protected:
  void record(const std::string& operation, const std::string& arguments = "") const;
  // Records a query and gives its answer.
  template <typename Answer>
  Answer answer(const std::string& operation, Answer value) const {
    record(operation);
    return value;
  }
  // Records a setting and keeps its value.
  template <typename Field, typename Value>
  void keep(const std::string& operation, const std::string& arguments, Field& field, Value&& value) const {
    record(operation, arguments);
    field = std::forward<Value>(value);
  }

 private:
  CallLog* log_;
  std::string name_;
};

// A call's arguments as its record shows them.
namespace recorded {
std::string num(std::int64_t value);
std::string unum(std::uint64_t value);
std::string real(double value);
std::string str(const char* text);  // "(null)" for none
std::string extensionList(const varnapi::AsciiList& list);
}  // namespace recorded

// What the host keeps of a text the plug-in passes: none keeps as empty.
std::u16string keptText(const char16_t* text);
std::vector<std::string> keptList(const varnapi::AsciiList& list);

}  // namespace varnhost
