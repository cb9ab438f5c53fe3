#include "VarnRequests.h"
#include "plugin/Dispatcher.h"

#if defined(_WIN32)
// The one export: a DLL that marks a symbol for export exports no other.
#define VARN_EXPORTED __declspec(dllexport)
#else
#define VARN_EXPORTED __attribute__((visibility("default")))
#endif

// The plug-in's one exported symbol.
//
// Contract: the host calls it on any thread, one call per handle at a time; the plug-in starts no threads,
// takes no locks and keeps no pointer to the request after returning. Selector 0 must come first and 2 last.
// The request is owned by the host; handles (selectors 6–12, 18, 19) are values the plug-in gave out earlier.
// Failures that a host service throws and no operation catches leave this function as the host's exception.
extern "C" VARN_EXPORTED std::int32_t VarnInterface(std::uint32_t selector, std::uint64_t parameter, void* request) {
  varn::VarnWavInterface plugin;
  return varn::dispatch(plugin, selector, parameter, request);
}
