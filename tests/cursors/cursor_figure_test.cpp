#include "cursors/cursor_figure.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kvx {
namespace {

constexpr TColor kBackground = clCream;
constexpr TColor kPen = 0x0F04FF;  // the X cursor's pen over cream: shows pure red

struct Picture {
  Picture(int w, int h) : width(w), height(h), pixels(static_cast<std::size_t>(w * h), ToPixel(kBackground)) {
    canvas.Attach(PixelSurface{pixels.data(), w, h, w, 0, 0});
    canvas.Pen = CanvasPen{kPen, PenMode::pmNotXor, PenStyle::psSolid};
  }
  std::uint32_t At(int x, int y) const { return pixels[static_cast<std::size_t>(y * width + x)]; }
  // '#' where the pixel shows the pen over the background once, '.' where the background is
  // untouched, '?' for anything else, over columns [left, left + w).
  std::vector<std::string> Art(int left, int w) const {
    const std::uint32_t once = ~(ToPixel(kBackground) ^ ToPixel(kPen)) | 0xFF000000u;
    std::vector<std::string> rows;
    for (int y = 0; y < height; ++y) {
      std::string row;
      for (int x = left; x < left + w; ++x)
        row += At(x, y) == once ? '#' : (At(x, y) == ToPixel(kBackground) ? '.' : '?');
      rows.push_back(row);
    }
    return rows;
  }
  int width, height;
  std::vector<std::uint32_t> pixels;
  Canvas canvas;
};

// The whole figure of a cursor at x = 20 on a 14-pixel-high paint box: columns 7..20.
void DrawFigure(Picture& p, CursorId id, std::int32_t x) {
  DrawCursorFlag(p.canvas, id, x);
  DrawCursorLine(p.canvas, x, p.height);
}

TEST(CursorFigure, LetterBoxAndLineAtTheirPixels) {
  struct Case { CursorId id; std::vector<std::string> art; } cases[] = {
      {CursorId::X,
       {".............#",
        "##############",
        "#............#",
        "#..#......#..#",
        "#...#....#...#",
        "#....#..#....#",
        "#.....##.....#",
        "#.....##.....#",
        "#....#..#....#",
        "#...#....#...#",
        "#..#......#..#",
        "#............#",
        "##############",
        ".............#"}},
      {CursorId::Y,
       {".............#",
        "##############",
        "#............#",
        "#..#.......#.#",
        "#...#.....#..#",
        "#....#...#...#",
        "#.....#.#....#",
        "#......#.....#",
        "#......#.....#",
        "#......#.....#",
        "#......#.....#",
        "#............#",
        "##############",
        ".............#"}},
      {CursorId::Z,
       {".............#",
        "##############",
        "#............#",
        "#..########..#",
        "#........#...#",
        "#.......#....#",
        "#......#.....#",
        "#.....#......#",
        "#....#.......#",
        "#...#........#",
        "#..########..#",
        "#............#",
        "##############",
        ".............#"}},
  };
  for (const Case& c : cases) {
    Picture p(30, 14);
    DrawFigure(p, c.id, 20);
    // Every '#' is a pixel drawn exactly once: one drawn twice would be back to the background.
    EXPECT_EQ(p.Art(7, 14), c.art) << "cursor " << CursorNumber(c.id);
    EXPECT_EQ(p.Art(0, 7), std::vector<std::string>(14, std::string(7, '.')));
    EXPECT_EQ(p.Art(21, 9), std::vector<std::string>(14, std::string(9, '.')));
  }
}

TEST(CursorFigure, DrawnTwiceLeavesThePictureAsItWas) {
  for (const CursorId id : kCursorIds) {
    for (const std::int32_t x : {-1, 0, 5, 20, 45, 60}) {  // wholly off, cut by the edges, inside
      Picture p(50, 300);
      for (int i = 0; i < 50; ++i) p.pixels[static_cast<std::size_t>(i * 37 % p.pixels.size())] = 0xFF123456u + i;
      const std::vector<std::uint32_t> before = p.pixels;
      DrawFigure(p, id, x);
      if (x >= 0 && x < 50) {
        EXPECT_NE(p.pixels, before);
      }
      DrawFigure(p, id, x);
      EXPECT_EQ(p.pixels, before) << CursorNumber(id) << " at " << x;
    }
  }
}

TEST(CursorFigure, NotPlacedCursorDrawsNothing) {
  Picture p(30, 20);
  const std::vector<std::uint32_t> before = p.pixels;
  for (const CursorId id : kCursorIds) DrawFigure(p, id, kCursorNotPlaced);
  EXPECT_EQ(p.pixels, before);
}

}  // namespace
}  // namespace kvx
