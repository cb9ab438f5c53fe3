#pragma once
#include "tovcore/Api.h"

namespace tovui::scriber {

// The drawing back end that dialogs and images are made with.
class TOV_API SupplierInterface {
 public:
  virtual ~SupplierInterface();
  virtual const char* Name() const = 0;
  static int LiveCount();  // for tests

 protected:
  SupplierInterface();
};

// The platform's supplier; the caller owns it.
TOV_API SupplierInterface* NewOSSupplier();

}  // namespace tovui::scriber
