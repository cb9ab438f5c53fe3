#include "VarnRequests.h"
#include "plugin/Dispatcher.h"

// The plug-in's one exported symbol.
//
// Contract: the host calls it on any thread, one call per handle at a time; the plug-in starts no threads,
// takes no locks and keeps no pointer to the request after returning. Selector 0 must come first and 2 last.
// The request is owned by the host; handles (selectors 6–12, 18, 19) are values the plug-in gave out earlier.
// Failures that a host service throws and no operation catches leave this function as the host's exception.
extern "C" __attribute__((visibility("default"))) std::int32_t VarnInterface(std::uint32_t selector,
                                                                             std::uint64_t parameter, void* request) {
  varn::VarnWavInterface plugin;
  return varn::dispatch(plugin, selector, parameter, request);
}
