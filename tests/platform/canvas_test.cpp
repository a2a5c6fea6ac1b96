/*
 * Tests Canvas drawing into a caller-owned pixel buffer: lines that include their first point and
 * leave out their last, the NotXor pen mode, dotted pens, clip rectangles clamped to the surface
 * and shifted by its origin, damage reports, and a canvas with no surface. TestSurface owns the
 * buffer and attaches it before any drawing. Each test then draws through its canvas and reads the
 * result back in paint-box coordinates through At or PixelsOf.
 */
#include "platform/canvas.h"

#include <gtest/gtest.h>

#include <set>
#include <utility>
#include <vector>

namespace kvx {
namespace {

// A small pixel surface whose pixel (0, 0) shows paint-box point (originX, originY).
struct TestSurface {
  // Attaching in the constructor lets the canvas draw into pixels from the first call. The surface
  // keeps pixels.data(), so the vector must not be resized afterwards.
  TestSurface(int w, int h, TColor fill = clWhite, int originX = 0, int originY = 0)
      : width(w), height(h), pixels(static_cast<std::size_t>(w * h), ToPixel(fill)) {
    canvas.Attach(PixelSurface{pixels.data(), w, h, w, originX, originY});
  }
  std::uint32_t At(int x, int y) const {
    const PixelSurface& s = canvas.Surface();
    // At takes paint-box coordinates. With origin (1000, 50), At(1003, 52) reads index 2 * width +
    // 3.
    return pixels[static_cast<std::size_t>((y - s.OriginY) * width + (x - s.OriginX))];
  }
  // Collects every pixel that exactly equals color and turns it back into paint-box coordinates,
  // so expectations use the same numbers the drawing calls used.
  std::set<std::pair<int, int>> PixelsOf(TColor color) const {
    std::set<std::pair<int, int>> found;
    const PixelSurface& s = canvas.Surface();
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x)
        if (pixels[static_cast<std::size_t>(y * width + x)] == ToPixel(color))
          found.insert({x + s.OriginX, y + s.OriginY});
    return found;
  }
  int width, height;
  std::vector<std::uint32_t> pixels;
  Canvas canvas;
};

using PixelSet = std::set<std::pair<int, int>>;

TEST(Canvas, LinesCoverTheirStartAndLeaveOutTheirEndInEveryDirection) {
  // Every line starts at (10, 10) and heads three pixels in one of eight directions. The end pixel
  // is never drawn, so a zero-length line draws nothing.
  struct Case { int x2, y2; PixelSet pixels; } cases[] = {
      {13, 10, {{10, 10}, {11, 10}, {12, 10}}},  // right
      {7, 10, {{10, 10}, {9, 10}, {8, 10}}},     // left
      {10, 13, {{10, 10}, {10, 11}, {10, 12}}},  // down
      {10, 7, {{10, 10}, {10, 9}, {10, 8}}},     // up
      {13, 13, {{10, 10}, {11, 11}, {12, 12}}},  // down right
      {7, 7, {{10, 10}, {9, 9}, {8, 8}}},        // up left
      {13, 7, {{10, 10}, {11, 9}, {12, 8}}},     // up right
      {7, 13, {{10, 10}, {9, 11}, {8, 12}}},     // down left
      {10, 10, {}},                              // a point: nothing at all
  };
  for (const Case& c : cases) {
    TestSurface s(20, 20);
    s.canvas.Pen.Color = clBlack;
    s.canvas.MoveTo(10, 10);
    s.canvas.LineTo(c.x2, c.y2);
    EXPECT_EQ(s.PixelsOf(clBlack), c.pixels) << "to " << c.x2 << "," << c.y2;
    // The pen still moves to the end point, so a following LineTo continues from there even though
    // that pixel was left out.
    EXPECT_EQ(s.canvas.PenPos(), (CanvasPoint{c.x2, c.y2}));
  }
}

TEST(Canvas, ShallowLinesTakeOnePixelPerColumn) {
  TestSurface s(20, 20);
  // No pen color is set, so the expectation relies on the default pen being black.
  s.canvas.MoveTo(0, 0);
  s.canvas.LineTo(8, 2);
  // Each of columns 0 to 7 gets one pixel at y = x / 4 rounded with halves going up: column 2
  // (0.5) lands in row 1 and column 6 (1.5) in row 2.
  EXPECT_EQ(s.PixelsOf(clBlack),
            (PixelSet{{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 1}, {5, 1}, {6, 2}, {7, 2}}));
}

TEST(Canvas, NotXorCombinesWithThePixelBelow) {
  TestSurface s(4, 1, clCream);
  s.canvas.Pen.Mode = PenMode::pmNotXor;
  s.canvas.Pen.Color = 0x0F04FF;  // the X cursor's pen over cream
  s.canvas.MoveTo(0, 0);
  s.canvas.LineTo(2, 0);
  EXPECT_EQ(s.At(0, 0), ToPixel(clRed));
  EXPECT_EQ(s.At(1, 0), ToPixel(clRed));
  // The end pixel keeps the cream background, while the two drawn pixels were combined with the
  // cream below them.
  EXPECT_EQ(s.At(2, 0), ToPixel(clCream));
}

TEST(Canvas, AFigureDrawnTwiceInNotXorRestoresTheImage) {
  TestSurface s(40, 40, clCream);
  // Some picture underneath, in copy mode.
  s.canvas.Pen.Color = clBlack;
  for (int y = 3; y < 40; y += 7) {
    s.canvas.MoveTo(0, y);
    s.canvas.LineTo(40, y);
  }
  // A copy of the background, compared after one pass of the figure and again after two.
  const std::vector<std::uint32_t> before = s.pixels;
  // A figure whose strokes meet at corners and cross: each pixel must be written once.
  const auto figure = [&] {
    s.canvas.MoveTo(10, 3);  s.canvas.LineTo(18, 11);
    s.canvas.MoveTo(10, 10); s.canvas.LineTo(18, 2);
    s.canvas.MoveTo(7, 1);   s.canvas.LineTo(20, 1);
    s.canvas.MoveTo(7, 2);   s.canvas.LineTo(7, 12);
    s.canvas.MoveTo(7, 12);  s.canvas.LineTo(20, 12);
    s.canvas.MoveTo(20, 0);  s.canvas.LineTo(20, 40);
  };
  s.canvas.Pen.Mode = PenMode::pmNotXor;
  s.canvas.Pen.Color = 0x0F8400;
  figure();
  EXPECT_NE(s.pixels, before);
  // In NotXor a pixel becomes not (pen xor pixel), and applying that twice gives back the original
  // value, so the second pass must undo the first exactly.
  figure();
  EXPECT_EQ(s.pixels, before);
}

TEST(Canvas, DotStyleDrawsEveryOtherPixelFromTheStart) {
  TestSurface s(12, 3);
  s.canvas.Pen.Style = PenStyle::psDot;
  s.canvas.MoveTo(0, 1);
  s.canvas.LineTo(7, 1);
  // The start and every second pixel after it are drawn. The end (7, 1) is left out as it is for
  // solid lines.
  EXPECT_EQ(s.PixelsOf(clBlack), (PixelSet{{0, 1}, {2, 1}, {4, 1}, {6, 1}}));
  // The pattern keeps its phase when the start lies outside the clip.
  TestSurface t(12, 3);
  t.canvas.Pen.Style = PenStyle::psDot;
  t.canvas.SetClipRect(Rect{3, 0, 12, 3});
  t.canvas.MoveTo(0, 1);
  t.canvas.LineTo(7, 1);
  // The clip begins at x 3, but the pattern still counts from x 0, so 3 and 5 stay empty and 4 and
  // 6 are drawn.
  EXPECT_EQ(t.PixelsOf(clBlack), (PixelSet{{4, 1}, {6, 1}}));
}

TEST(Canvas, ClipLimitsDrawingAndFollowsTheOrigin) {
  // The surface shows paint-box x 1000..1019, y 50..59.
  TestSurface s(20, 10, clWhite, 1000, 50);
  // Clip coordinates are in paint-box space and exclude the right and bottom edges, which leaves x
  // 1005 to 1009 and y 52 to 57.
  s.canvas.SetClipRect(Rect{1005, 52, 1010, 58});
  std::vector<Rect> damaged;
  // The listener is called once for each line that changed pixels, with the area that line touched
  // after clipping.
  s.canvas.SetDamageListener([&](const Rect& r) { damaged.push_back(r); });
  s.canvas.MoveTo(0, 55);
  s.canvas.LineTo(100000, 55);  // far beyond both sides
  s.canvas.MoveTo(1007, 0);
  s.canvas.LineTo(1007, 1000);
  s.canvas.MoveTo(990, 40);
  s.canvas.LineTo(1030, 80);    // diagonal through the clip
  PixelSet expected;
  for (int x = 1005; x < 1010; ++x) expected.insert({x, 55});
  for (int y = 52; y < 58; ++y) expected.insert({1007, y});
  // The diagonal follows y = x - 950. Inside the clip, x 1005 to 1007 give y 55 to 57, and at x
  // 1008 y is 58, already outside.
  for (int i = 1005; i < 1008; ++i) expected.insert({i, i - 950});
  EXPECT_EQ(s.PixelsOf(clBlack), expected);
  // Three lines drew something, so there are three reports.
  EXPECT_EQ(damaged.size(), 3u);
  // The horizontal line's report is exactly its clipped run, one row high, with exclusive right
  // and bottom edges.
  EXPECT_EQ(damaged[0], (Rect{1005, 55, 1010, 56}));
  // Lines wholly outside draw nothing and report nothing.
  damaged.clear();
  s.canvas.MoveTo(0, 0);
  s.canvas.LineTo(0, 1000);
  EXPECT_TRUE(damaged.empty());
}

TEST(Canvas, ClipNeverReachesBeyondTheSurface) {
  TestSurface s(5, 5);
  s.canvas.SetClipRect(Rect{-100, -100, 100, 100});
  // The requested clip is intersected with the 5 by 5 surface.
  EXPECT_EQ(s.canvas.ClipRect(), (Rect{0, 0, 5, 5}));
  s.canvas.FillRect(Rect{-10, -10, 10, 10}, clRed);
  // FillRect respects the clamped clip, so only the surface's 25 pixels turn red.
  EXPECT_EQ(s.PixelsOf(clRed).size(), 25u);
}

TEST(Canvas, DetachedCanvasDrawsNothing) {
  Canvas canvas;
  canvas.MoveTo(0, 0);
  canvas.LineTo(10, 10);
  canvas.FillRect(Rect{0, 0, 10, 10}, clRed);
  // With no surface attached, nothing is written, yet the pen position still follows LineTo.
  EXPECT_EQ(canvas.PenPos(), (CanvasPoint{10, 10}));
}

}  // namespace
}  // namespace kvx
