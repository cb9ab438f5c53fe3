/*
 * Destroying a WaveFile abandons its writing if either stream remains.
 */
#include "wave/WaveFile.h"

namespace varn {

WaveFile::~WaveFile() {
  if (writer.platformStream || writer.bufferedStream) abandonWriting();
}

}  // namespace varn
