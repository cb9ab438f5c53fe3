/*
 * Counts references per object and live objects overall; the release of the last reference deletes
 * the object.
 */
#include "tovui/RefCounted.h"

namespace tovui {

namespace {
std::atomic<int> sLive{0};
}

RefCounted::RefCounted() { ++sLive; }
RefCounted::~RefCounted() { --sLive; }
int RefCounted::LiveCount() { return sLive; }

void RefCounted::Release() const noexcept {
  if (refs_.fetch_sub(1, std::memory_order_acq_rel) == 1) delete this;
}

}  // namespace tovui
