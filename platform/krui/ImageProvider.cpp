/*
 * Counts living providers in one atomic: the constructor adds one, the destructor takes one off,
 * and LiveCount reads it.
 */
#include "krui/ImageProvider.h"

#include <atomic>

namespace KrUIToolkit {

namespace {
std::atomic<int> sLive{0};
}

ImageProvider::ImageProvider(tovui::OS_ResourceManager* resources, tovui::scriber::SupplierInterface* supplier)
    : resources_(resources), supplier_(supplier) {
  ++sLive;
}
ImageProvider::~ImageProvider() { --sLive; }
int ImageProvider::LiveCount() { return sLive; }

}  // namespace KrUIToolkit
