#pragma once
#include "tovcore/Api.h"
#include "tovui/ResourceManager.h"
#include "tovui/Supplier.h"

namespace KrUIToolkit {

// Serves images from a module's resources, drawn with a supplier. Holds both without owning them.
class TOV_API ImageProvider {
 public:
  ImageProvider(tovui::OS_ResourceManager* resources, tovui::scriber::SupplierInterface* supplier);
  ~ImageProvider();
  ImageProvider(const ImageProvider&) = delete;
  ImageProvider& operator=(const ImageProvider&) = delete;

  tovui::OS_ResourceManager* Resources() const { return resources_; }
  tovui::scriber::SupplierInterface* Supplier() const { return supplier_; }
  static int LiveCount();  // for tests

 private:
  tovui::OS_ResourceManager* resources_;
  tovui::scriber::SupplierInterface* supplier_;
};

}  // namespace KrUIToolkit
