#pragma once
// A record of the calls the plug-in made on host objects, in order, as "object.operation(arguments)".
#include <string>
#include <vector>

namespace varnhost {

struct CallLog {
  std::vector<std::string> calls;
  void add(std::string call) { calls.push_back(std::move(call)); }
  void clear() { calls.clear(); }
};

}  // namespace varnhost
