#pragma once
// The picture of a file's waveform, drawn with cairo as PNG or SVG: one lane a channel, top to bottom, each
// column a vertical line from the least to the greatest sample there; a time axis in hh:mm:ss along the bottom.
//
// The layout, which the tests rely on: the axis takes the bottom kAxisHeight pixels; the lanes share the rest
// equally (lane c from c · laneHeight); a sample value v is drawn at laneTop + laneHeight/2 · (1 − v), values
// beyond full scale at the lane's edge. The background is white, the wave kWaveColour, the centre line and the
// lane borders light grey; each lane's name at its top left.
#include <cstdint>
#include <string>
#include <vector>

#include "PeakColumns.h"

namespace varnhost {

inline constexpr std::int32_t kAxisHeight = 20;
struct Colour {
  double red, green, blue;
};
inline constexpr Colour kWaveColour{0x1f / 255.0, 0x5f / 255.0, 0xbf / 255.0};

enum class PictureFormat { kPng, kSvg };

struct WaveformPicture {
  std::int32_t width = 0;
  std::int32_t height = 0;
  PictureFormat format = PictureFormat::kPng;
  double seconds = 0;                  // the length of the file, for the axis
  std::vector<std::string> laneNames;  // written at the top left of each lane
};

// The encoded picture; throws std::runtime_error with cairo's reason when it cannot be drawn.
std::vector<unsigned char> drawWaveform(const PeakColumns& columns, const WaveformPicture& picture);

}  // namespace varnhost
