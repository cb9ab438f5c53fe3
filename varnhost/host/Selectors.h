#pragma once
// The selectors of VarnInterface, as the host API names them.
#include "VarnSelectors.h"

namespace varnhost {

using varnapi::Selector;
using enum varnapi::Selector;

}  // namespace varnhost
