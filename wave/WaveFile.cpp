#include "wave/WaveFile.h"

namespace varn {

WaveFile::~WaveFile() {
  if (writer.platformStream || writer.bufferedStream) {
    try {
      writer.closeWriter(0);
    } catch (...) {
      // An abandoned file keeps whatever reached the disk; a destructor reports nothing.
    }
  }
}

}  // namespace varn
