/*
 * Tests how traces and row separators are painted onto a pixel buffer. Traces are built from
 * sample bytes, painted through `DrawTrace` under a clip rectangle, and read back pixel by pixel.
 * The checks are that only segments meeting the clip are drawn, that the result matches drawing
 * every segment `SegmentVisible` accepts, and that the pen mode is left as found. `DrawSeparators`
 * is checked for dotted lines in `SeparatorColor` of the background, with the end point left out
 * and the whole pen restored.
 */
#include "view/diagram_paint.h"

#include <gtest/gtest.h>

#include <vector>

#include "capture/build_traces.h"

namespace kvx {
namespace {

struct Picture {
  // The pixel vector is filled and sized before the constructor body attaches the canvas to its
  // storage, with a stride of one row, `w`.
  Picture(int w, int h, TColor fill) : width(w), pixels(static_cast<std::size_t>(w * h), ToPixel(fill)) {
    canvas.Attach(PixelSurface{pixels.data(), w, h, w, 0, 0});
  }
  // Reads row-major at y * width + x and converts the 0xFFRRGGBB pixel back to a `TColor`.
  TColor At(int x, int y) const { return FromPixel(pixels[static_cast<std::size_t>(y * width + x)]); }
  int width;
  std::vector<std::uint32_t> pixels;
  Canvas canvas;
};

TEST(DrawTrace, DrawsOnlySegmentsReachingTheClipAndLeavesTheRestingMode) {
  // A long trace of one-pixel runs and edges; repaint a 10-pixel strip in the middle.
  SampleBuffer samples;
  // Odd samples set only bit 7, so `traces[0]` toggles at every sample: one-pixel runs with an
  // edge at each x.
  for (int i = 0; i < 400; ++i) samples.push_back(i % 2 ? 0x80 : 0x00);
  ChannelTraces traces;
  const RowLayout layout = RowLayout::FromScreenHeight(768);
  BuildChannelTraces(samples, layout, traces);

  Picture p(400, 100, clCream);
  // A mode other than copy is set first, so the check after painting shows `DrawTrace` puts back
  // the mode it found.
  p.canvas.Pen.Mode = PenMode::pmNotXor;
  // The right edge is exclusive, so x 200..209 may be painted.
  p.canvas.SetClipRect(Rect{200, 0, 210, 100});
  DrawTrace(p.canvas, traces[0]);
  EXPECT_EQ(p.canvas.Pen.Mode, PenMode::pmNotXor);
  for (int x = 0; x < 400; ++x) {
    const bool inside = x >= 200 && x < 210;
    EXPECT_EQ(p.At(x, 60) == clBlack, inside) << x;  // every x has an edge through y = 60
  }
}

TEST(DrawTrace, EmptyTraceLeavesThePenAlone) {
  Picture p(10, 10, clCream);
  p.canvas.Pen.Mode = PenMode::pmNotXor;
  DrawTrace(p.canvas, ChannelTrace{});
  EXPECT_EQ(p.canvas.Pen.Mode, PenMode::pmNotXor);
}

TEST(DrawTrace, SkipsExactlyWhatThePerSegmentTestSkips) {
  // Compare the fast path against drawing every segment that passes the clip test.
  SampleBuffer samples;
  unsigned state = 12345;
  for (int i = 0; i < 3000; ++i) {
    // A fixed seed and recurrence give the same 3000 bytes on every run; the top 8 bits become the
    // sample.
    state = state * 1103515245u + 12345u;
    samples.push_back(static_cast<Sample>(state >> 24));
  }
  ChannelTraces traces;
  const RowLayout layout = RowLayout::FromScreenHeight(600);
  BuildChannelTraces(samples, layout, traces);
  // The clips cover the start, a 6-pixel strip, a rectangle running past the 3000-pixel width, and
  // a 10-pixel horizontal band.
  const Rect clips[] = {{0, 0, 50, 480}, {1234, 0, 1240, 480}, {2990, 100, 3100, 300},
                        {500, 200, 900, 210}};
  for (const Rect& clip : clips) {
    Picture fast(3000, 480, clWhite), reference(3000, 480, clWhite);
    fast.canvas.SetClipRect(clip);
    reference.canvas.SetClipRect(clip);
    for (const ChannelTrace& trace : traces) {
      DrawTrace(fast.canvas, trace);
      // The reference draws in copy mode, so equal pixels mean `DrawTrace` paints visible segments
      // as plain copies.
      reference.canvas.Pen.Mode = PenMode::pmCopy;
      for (const TraceSegment& s : trace) {
        if (!SegmentVisible(s, clip)) continue;
        reference.canvas.MoveTo(s.X1, s.Y1);
        reference.canvas.LineTo(s.X2, s.Y2);
      }
    }
    EXPECT_EQ(fast.pixels, reference.pixels) << clip.Left;
  }
}

TEST(DrawSeparators, DottedInTheDerivedColourThenRestingPen) {
  RowSeparators separators;
  const RowLayout layout = RowLayout::FromScreenHeight(768);
  // Nine separators, each running from x 0 to 20 at its row's `SeparatorY`.
  for (int i = 0; i < 9; ++i) separators[i] = {0, layout.SeparatorY(i), 20, layout.SeparatorY(i)};
  for (TColor background : {clCream, clBlack, clWhite}) {
    Picture p(30, 700, background);
    p.canvas.Pen = CanvasPen{0x123456, PenMode::pmNotXor, PenStyle::psSolid};
    DrawSeparators(p.canvas, separators, background, 0x123456);
    EXPECT_EQ(p.At(0, 24), SeparatorColor(background));
    EXPECT_EQ(p.At(1, 24), background);  // dotted
    EXPECT_EQ(p.At(18, 600), SeparatorColor(background));
    EXPECT_EQ(p.At(20, 600), background);  // the end point is left out
    EXPECT_EQ(p.canvas.Pen.Mode, PenMode::pmNotXor);
    EXPECT_EQ(p.canvas.Pen.Style, PenStyle::psSolid);
    EXPECT_EQ(p.canvas.Pen.Color, 0x123456u);
  }
}

}  // namespace
}  // namespace kvx
