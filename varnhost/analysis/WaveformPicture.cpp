#include "WaveformPicture.h"

#include <cairo-svg.h>
#include <cairo.h>
#ifdef CAIRO_HAS_FC_FONT  // Linux's fonts; on Windows cairo has its own
#include <fontconfig/fontconfig.h>
#endif

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <stdexcept>

#include "host/ReadableUnits.h"

namespace varnhost {

namespace {

constexpr Colour kBackground{1, 1, 1};
constexpr Colour kGuide{0.8, 0.8, 0.8};
constexpr Colour kText{0.1, 0.1, 0.1};
constexpr double kFontSize = 10;
constexpr double kTickLength = 4;
// The least room between two tick labels.
constexpr double kLabelSpacing = 90;
// Tick steps in seconds, from a tenth of a second to a day.
constexpr std::array<double, 18> kTickSteps{0.1, 0.2, 0.5, 1,   2,   5,    10,   15,   30,
                                            60,  120, 300, 600, 900, 1800, 3600, 7200, 86400};

using Surface = std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)>;
using Context = std::unique_ptr<cairo_t, decltype(&cairo_destroy)>;

void setColour(cairo_t* cr, const Colour& c) { cairo_set_source_rgb(cr, c.red, c.green, c.blue); }

cairo_status_t appendBytes(void* closure, const unsigned char* data, unsigned int length) {
  auto* bytes = static_cast<std::vector<unsigned char>*>(closure);
  bytes->insert(bytes->end(), data, data + length);
  return CAIRO_STATUS_SUCCESS;
}

void check(cairo_status_t status, const char* what) {
  if (status != CAIRO_STATUS_SUCCESS) {
    throw std::runtime_error(std::string("cannot ") + what + " the waveform: " + cairo_status_to_string(status));
  }
}

double tickStep(double seconds, std::int32_t width) {
  const double most = std::max(1.0, std::floor(width / kLabelSpacing));
  for (const double step : kTickSteps) {
    if (seconds / step <= most) return step;
  }
  return kTickSteps.back() * std::ceil(seconds / most / kTickSteps.back());
}

std::string tickLabel(double at, double step) {
  const auto milliseconds = static_cast<std::uint64_t>(std::llround(at * 1000));
  return step < 1 ? clockTime(milliseconds, 1000) : clockSeconds(milliseconds / 1000);
}

void drawLanes(cairo_t* cr, const PeakColumns& columns, double laneHeight) {
  const double half = laneHeight / 2;
  // The guides: each lane's centre line and the border below it.
  setColour(cr, kGuide);
  cairo_set_line_width(cr, 1);
  for (std::int64_t c = 0; c < columns.channels(); ++c) {
    const double top = static_cast<double>(c) * laneHeight;
    cairo_move_to(cr, 0, std::floor(top + half) + 0.5);
    cairo_line_to(cr, columns.width(), std::floor(top + half) + 0.5);
    cairo_move_to(cr, 0, std::floor(top + laneHeight) - 0.5);
    cairo_line_to(cr, columns.width(), std::floor(top + laneHeight) - 0.5);
  }
  cairo_stroke(cr);
  // The wave: a rectangle a column a channel, at least a pixel high, filled at once.
  setColour(cr, kWaveColour);
  for (std::int64_t c = 0; c < columns.channels(); ++c) {
    const double top = static_cast<double>(c) * laneHeight;
    for (std::int32_t x = 0; x < columns.width(); ++x) {
      const std::optional<SampleRange> range = columns.range(c, x);
      if (!range) continue;
      const double high = top + half * (1 - std::clamp<double>(range->max, -1, 1));
      const double low = top + half * (1 - std::clamp<double>(range->min, -1, 1));
      cairo_rectangle(cr, x, high, 1, std::max(1.0, low - high));
    }
  }
  cairo_fill(cr);
}

void drawLaneNames(cairo_t* cr, const WaveformPicture& picture, double laneHeight) {
  setColour(cr, kText);
  for (std::size_t c = 0; c < picture.laneNames.size(); ++c) {
    // Only where the lane has room for a line of text.
    if (laneHeight < 2 * kFontSize) break;
    cairo_move_to(cr, 3, static_cast<double>(c) * laneHeight + kFontSize + 1);
    cairo_show_text(cr, picture.laneNames[c].c_str());
  }
}

void drawAxis(cairo_t* cr, const WaveformPicture& picture) {
  const double axisTop = picture.height - kAxisHeight;
  setColour(cr, kText);
  cairo_set_line_width(cr, 1);
  cairo_move_to(cr, 0, axisTop + 0.5);
  cairo_line_to(cr, picture.width, axisTop + 0.5);
  if (picture.seconds <= 0) {
    cairo_stroke(cr);
    return;
  }
  const double step = tickStep(picture.seconds, picture.width);
  for (double at = 0; at <= picture.seconds; at += step) {
    const double x = std::floor(at / picture.seconds * (picture.width - 1)) + 0.5;
    cairo_move_to(cr, x, axisTop);
    cairo_line_to(cr, x, axisTop + kTickLength);
    const std::string label = tickLabel(at, step);
    cairo_text_extents_t extents{};
    cairo_text_extents(cr, label.c_str(), &extents);
    // Labels stay inside the picture: the last one ends at its edge.
    const double left = std::clamp(x - extents.width / 2, 0.0, picture.width - extents.width);
    cairo_move_to(cr, left, axisTop + kTickLength + kFontSize + 1);
    cairo_show_text(cr, label.c_str());
  }
  cairo_stroke(cr);
}

void draw(cairo_t* cr, const PeakColumns& columns, const WaveformPicture& picture) {
  setColour(cr, kBackground);
  cairo_paint(cr);
  const double laneHeight = static_cast<double>(picture.height - kAxisHeight) /
                            static_cast<double>(std::max<std::int64_t>(1, columns.channels()));
  // Edges on whole pixels: the columns are exact, and the test can tell where a peak must be.
  cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
  drawLanes(cr, columns, laneHeight);
  cairo_set_antialias(cr, CAIRO_ANTIALIAS_DEFAULT);
  cairo_select_font_face(cr, "sans-serif", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
  cairo_set_font_size(cr, kFontSize);
  drawLaneNames(cr, picture, laneHeight);
  drawAxis(cr, picture);
  check(cairo_status(cr), "draw");
}

// The picture, drawn on a surface that is gone when this returns.
std::vector<unsigned char> encodedPicture(const PeakColumns& columns, const WaveformPicture& picture) {
  std::vector<unsigned char> bytes;
  Surface surface(picture.format == PictureFormat::kSvg
                      ? cairo_svg_surface_create_for_stream(appendBytes, &bytes, picture.width, picture.height)
                      : cairo_image_surface_create(CAIRO_FORMAT_RGB24, picture.width, picture.height),
                  cairo_surface_destroy);
  check(cairo_surface_status(surface.get()), "make");
  {
    Context cr(cairo_create(surface.get()), cairo_destroy);
    draw(cr.get(), columns, picture);
  }
  if (picture.format == PictureFormat::kPng) {
    check(cairo_surface_write_to_png_stream(surface.get(), appendBytes, &bytes), "encode");
  }
  cairo_surface_finish(surface.get());  // an SVG surface writes its document here
  check(cairo_surface_status(surface.get()), "finish");
  return bytes;
}

}  // namespace

std::vector<unsigned char> drawWaveform(const PeakColumns& columns, const WaveformPicture& picture) {
  std::vector<unsigned char> bytes = encodedPicture(columns, picture);
  // cairo keeps the fonts it looked up, and fontconfig its configuration, for the process's life; one picture
  // is drawn a run, so they go now, and a leak checker sees nothing left.
  cairo_debug_reset_static_data();
#ifdef CAIRO_HAS_FC_FONT
  FcFini();
#endif
  return bytes;
}

}  // namespace varnhost
