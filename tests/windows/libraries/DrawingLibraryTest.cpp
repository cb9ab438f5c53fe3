// cairo as built for Windows, on what varnhost's waveform asks of it: a picture written as a PNG file reads
// back pixel for pixel, text draws ink through cairo's own Win32 fonts, and an SVG document holds the drawing.
#include <cairo-svg.h>
#include <cairo.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>

#include "TestFiles.h"

namespace varntest {
namespace {

using Surface = std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)>;
using Context = std::unique_ptr<cairo_t, decltype(&cairo_destroy)>;

// Draws on small cairo surfaces and inspects the outcome as pixels or as SVG text. One bar drawing
// goes through a PNG file and through an SVG stream, while the text test counts the pixels that
// are no longer white. Surfaces and contexts are owned by unique_ptrs, and each context is gone
// before its result is read.
constexpr int kWidth = 64;
constexpr int kHeight = 32;

// A failed creation gives a surface in an error state, not null. RGB24 uses 32 bits per pixel,
// which pixel() relies on.
Surface imageSurface() {
  return Surface(cairo_image_surface_create(CAIRO_FORMAT_RGB24, kWidth, kHeight), cairo_surface_destroy);
}

// A white ground with a red bar across its left half.
void drawBar(cairo_surface_t* surface) {
  const Context cr(cairo_create(surface), cairo_destroy);
  cairo_set_source_rgb(cr.get(), 1, 1, 1);
  cairo_paint(cr.get());
  cairo_set_source_rgb(cr.get(), 1, 0, 0);
  // Covers x 0 to 31 and y 8 to 23. The edges lie on whole pixels, so no blended colours arise.
  cairo_rectangle(cr.get(), 0, 8, kWidth / 2, 16);
  cairo_fill(cr.get());
}

std::uint32_t pixel(cairo_surface_t* surface, int x, int y) {
  // Drawing may still be pending; cairo requires a flush before its memory is read directly.
  cairo_surface_flush(surface);
  const unsigned char* row = cairo_image_surface_get_data(surface) + y * cairo_image_surface_get_stride(surface);
  // The top byte of an RGB24 pixel is unused and may differ between surfaces, so only the colour
  // is compared.
  return reinterpret_cast<const std::uint32_t*>(row)[x] & 0xffffff;
}

TEST(DrawingLibrary, APictureWrittenAsPngReadsBackPixelForPixel) {
  const Surface drawn = imageSurface();
  drawBar(drawn.get());
  const ScratchDir scratch;
  const std::string path = scratch.path("bar.png").string();
  ASSERT_EQ(cairo_surface_write_to_png(drawn.get(), path.c_str()), CAIRO_STATUS_SUCCESS);

  const Surface read(cairo_image_surface_create_from_png(path.c_str()), cairo_surface_destroy);
  ASSERT_EQ(cairo_surface_status(read.get()), CAIRO_STATUS_SUCCESS);
  ASSERT_EQ(cairo_image_surface_get_width(read.get()), kWidth);
  ASSERT_EQ(cairo_image_surface_get_height(read.get()), kHeight);
  // Inside, right of and above the bar. Without these probes, two equally blank pictures would
  // pass the loop.
  EXPECT_EQ(pixel(read.get(), 4, 16), 0xff0000u);
  EXPECT_EQ(pixel(read.get(), kWidth - 4, 16), 0xffffffu);
  EXPECT_EQ(pixel(read.get(), 4, 2), 0xffffffu);
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) ASSERT_EQ(pixel(read.get(), x, y), pixel(drawn.get(), x, y)) << x << "," << y;
  }
}

TEST(DrawingLibrary, TextDrawsInkThroughTheSystemsFonts) {
  const Surface surface = imageSurface();
  {
    const Context cr(cairo_create(surface.get()), cairo_destroy);
    cairo_set_source_rgb(cr.get(), 1, 1, 1);
    cairo_paint(cr.get());
    cairo_set_source_rgb(cr.get(), 0, 0, 0);
    cairo_select_font_face(cr.get(), "sans-serif", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr.get(), 20);
    cairo_move_to(cr.get(), 2, 24);
    cairo_show_text(cr.get(), "10 s");
    // Errors stick to a context, so one check covers all the calls before it.
    ASSERT_EQ(cairo_status(cr.get()), CAIRO_STATUS_SUCCESS);
  }
  int inked = 0;
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) inked += pixel(surface.get(), x, y) != 0xffffffu;
  }
  EXPECT_GT(inked, 20);
}

// Called repeatedly with pieces that are not null-terminated, so the length decides.
cairo_status_t appendTo(void* closure, const unsigned char* data, unsigned int length) {
  static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
  return CAIRO_STATUS_SUCCESS;
}

TEST(DrawingLibrary, AnSvgDocumentHoldsTheDrawing) {
  std::string document;
  {
    const Surface surface(cairo_svg_surface_create_for_stream(appendTo, &document, kWidth, kHeight),
                          cairo_surface_destroy);
    drawBar(surface.get());
    // Writes out the rest of the document, closing tag included, before the status is checked.
    cairo_surface_finish(surface.get());
    ASSERT_EQ(cairo_surface_status(surface.get()), CAIRO_STATUS_SUCCESS);
  }
  EXPECT_EQ(document.rfind("<?xml", 0), 0u);
  EXPECT_NE(document.find("<svg"), std::string::npos);
  EXPECT_NE(document.find("rgb(100%,0%,0%)"), std::string::npos) << document;
  EXPECT_NE(document.find("</svg>"), std::string::npos);
}

}  // namespace
}  // namespace varntest
