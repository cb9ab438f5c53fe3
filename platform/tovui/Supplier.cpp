/*
 * Makes a supplier named "linux" and counts live suppliers in the base class. NewOSSupplier keeps
 * no pointer, so the caller owns the result.
 */
#include "tovui/Supplier.h"

#include <atomic>

namespace tovui::scriber {

namespace {
std::atomic<int> sLive{0};

class OSSupplier final : public SupplierInterface {
 public:
  const char* Name() const override { return "linux"; }
};
}  // namespace

SupplierInterface::SupplierInterface() { ++sLive; }
SupplierInterface::~SupplierInterface() { --sLive; }
int SupplierInterface::LiveCount() { return sLive; }

SupplierInterface* NewOSSupplier() { return new OSSupplier(); }

}  // namespace tovui::scriber
