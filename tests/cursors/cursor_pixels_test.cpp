// The cursors on the diagram: their figures, drawn and removed with the not-xor pen, and the
// picture staying what a paint of the same state draws.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/scroll_box.h"
#include "support/window_actions.h"
#include "view/diagram_geometry.h"

namespace kvx {
namespace {

using testing::FormFixture;
using testing::NotXor;
using testing::Picture;

// Samples with channel 1 high throughout: its trace runs along y = 36 at 100 %.
SampleBuffer Channel1High(int count) { return SampleBuffer(static_cast<std::size_t>(count), 0x80); }

ToolButton* OnOffButton(TSDIAppForm& w, CursorId id) {
  return std::array{w.ToolButton8, w.ToolButton9, w.ToolButton10}[CursorNumber(id)];
}

// The flag and the top of the line, columns x - 13 .. x, rows 0 .. 13: '#' where the pixel
// shows the cursor's pen over the background once.
const std::vector<std::string>& FlagArt(CursorId id) {
  static const std::vector<std::string> art[3] = {
      {".............#", "##############", "#............#", "#..#......#..#", "#...#....#...#",
       "#....#..#....#", "#.....##.....#", "#.....##.....#", "#....#..#....#", "#...#....#...#",
       "#..#......#..#", "#............#", "##############", ".............#"},
      {".............#", "##############", "#............#", "#..#.......#.#", "#...#.....#..#",
       "#....#...#...#", "#.....#.#....#", "#......#.....#", "#......#.....#", "#......#.....#",
       "#......#.....#", "#............#", "##############", ".............#"},
      {".............#", "##############", "#............#", "#..########..#", "#........#...#",
       "#.......#....#", "#......#.....#", "#.....#......#", "#....#.......#", "#...#........#",
       "#..########..#", "#............#", "##############", ".............#"}};
  return art[CursorNumber(id)];
}

TEST(CursorPixels, EachCursorDrawsItsFlagAndLineOverBackgroundAndTrace) {
  for (const CursorId id : kCursorIds) {
    SCOPED_TRACE(CursorNumber(id));
    FormFixture f;
    TSDIAppForm& w = *f.form;
    f.ShowCapture(Channel1High(400));
    OnOffButton(w, id)->click();
    const QImage before = Picture(f);
    const TColor pen = std::array{clRed, clGreen, clBlue}[CursorNumber(id)];
    constexpr int x = 100;
    testing::ClickAt(f, x);

    const TColor once = NotXor(clCream, pen);
    std::vector<std::string> art;
    for (int y = 0; y < 14; ++y) {
      std::string row;
      for (int c = x - 13; c <= x; ++c)
        row += f.Pixel(c, y) == once ? '#' : (f.Pixel(c, y) == clCream ? '.' : '?');
      art.push_back(row);
    }
    EXPECT_EQ(art, FlagArt(id));

    // The line runs down the whole visible height; over the black trace the pixel is the
    // not-xor of both.
    const QRect visible = w.PaintBox1->VisibleRect();
    ASSERT_GT(visible.bottom(), 600);
    ASSERT_EQ(FromPixel(before.pixel(x, 36)), clBlack);
    int changed = 0;
    for (int y = visible.top(); y <= visible.bottom(); ++y) {
      for (int c = visible.left(); c <= visible.right(); ++c) {
        const TColor old = FromPixel(before.pixel(c - visible.left(), y - visible.top()));
        const TColor now = f.Pixel(c, y);
        if (now == old) continue;
        ++changed;
        EXPECT_EQ(now, NotXor(old, pen)) << c << "," << y;
      }
      EXPECT_NE(f.Pixel(x, y), FromPixel(before.pixel(x - visible.left(), y - visible.top())))
          << "line at y " << y;
    }
    EXPECT_EQ(f.Pixel(x, 36), NotXor(clBlack, pen));
    int flagPixels = 0;
    for (const std::string& row : FlagArt(id))
      for (std::size_t c = 0; c + 1 < row.size(); ++c) flagPixels += row[c] == '#';
    EXPECT_EQ(changed, flagPixels + visible.height());

    // A paint of the same state draws the same picture.
    const QImage drawn = Picture(f);
    w.PaintBox1->Repaint();
    EXPECT_EQ(Picture(f), drawn);
  }
}

TEST(CursorPixels, DragThatReturnsToItsStartLeavesThePictureAsItWas) {
  FormFixture f;
  TSDIAppForm& w = *f.form;
  SampleBuffer samples;
  for (int i = 0; i < 900; ++i) samples.push_back(static_cast<Sample>(i * 37 / 5));
  f.ShowCapture(samples);
  w.ToolButton9->click();
  testing::ClickAt(f, 130);
  w.ToolButton10->click();
  testing::ClickAt(f, 140);
  w.ToolButton8->click();
  testing::PressAt(f, 120);
  const QImage start = Picture(f);
  // Across the other cursors, onto the same x as Y, off the left edge and back.
  for (const int x : {125, 130, 137, 141, 300, 5, -40, 2, 130, 119}) testing::DragTo(f, x);
  EXPECT_EQ(w.XCursorPos, 119);
  EXPECT_NE(Picture(f), start);
  testing::DragTo(f, 120);
  testing::ReleaseAt(f, 120);
  EXPECT_EQ(w.XCursorPos, 120);
  EXPECT_EQ(Picture(f), start);
  EXPECT_FALSE(w.DragActive);
  // Nothing of the drag is left that a paint would not draw.
  w.PaintBox1->Repaint();
  EXPECT_EQ(Picture(f), start);
  const CanvasPen pen = w.PaintBox1->canvas().Pen;
  EXPECT_EQ(pen.Color, w.LinesColor);
  EXPECT_EQ(pen.Mode, PenMode::pmNotXor);
}

TEST(CursorPixels, DragDoesNotRepaintTheDiagram) {
  FormFixture f;
  TSDIAppForm& w = *f.form;
  f.ShowCapture(Channel1High(400));
  int paints = 0;
  const std::function<void()> paint = w.PaintBox1->OnPaint;
  w.PaintBox1->OnPaint = [&] {
    ++paints;
    paint();
  };
  QCoreApplication::processEvents();
  paints = 0;
  w.ToolButton8->click();
  testing::PressAt(f, 50);
  for (int x = 51; x < 90; ++x) testing::DragTo(f, x);
  testing::ReleaseAt(f, 90);
  QCoreApplication::processEvents();
  EXPECT_EQ(paints, 0);
  EXPECT_EQ(f.Pixel(89, 60), NotXor(clCream, clRed));
}

TEST(CursorPixels, SwitchingAPlacedCursorOffRemovesItAtOnce) {
  for (const CursorId id : kCursorIds) {
    FormFixture f;
    TSDIAppForm& w = *f.form;
    f.ShowCapture(Channel1High(400));
    for (const CursorId other : kCursorIds) {
      if (other == id) continue;
      OnOffButton(w, other)->click();
      testing::ClickAt(f, 200 + 30 * CursorNumber(other));
    }
    const QImage without = Picture(f);
    OnOffButton(w, id)->click();
    testing::ClickAt(f, 100);
    ASSERT_NE(Picture(f), without);
    OnOffButton(w, id)->click();
    // No event has been processed: the cursor is gone from the picture already.
    EXPECT_EQ(Picture(f), without) << CursorNumber(id);
  }
}

TEST(CursorPixels, CursorSwitchedOnButNeverPlacedDrawsNothing) {
  FormFixture f;
  TSDIAppForm& w = *f.form;
  f.ShowCapture(Channel1High(400));
  const QImage before = Picture(f);
  w.ToolButton8->click();
  w.ToolButton9->click();
  w.ToolButton10->click();
  EXPECT_EQ(Picture(f), before);
  w.PaintBox1->Repaint();
  EXPECT_EQ(Picture(f), before);
}

TEST(CursorPixels, PreferenceColoursShowPureColoursOverTheBackground) {
  // The Preferences dialog derives the cursor colours from the background this way.
  for (const TColor background : {clCream, clBlack, TColor{0x336699}}) {
    FormFixture f;
    TSDIAppForm& w = *f.form;
    w.ScrollBox1->SetColor(background);
    w.XCursorColor = (0xFFFFFF - background) ^ 0x0000FF;
    w.YCursorColor = (0xFFFFFF - background) ^ 0x008000;
    w.ZCursorColor = (0xFFFFFF - background) ^ 0xFF0000;
    f.ShowCapture(Channel1High(400));
    const std::pair<CursorId, int> placements[] = {
        {CursorId::X, 50}, {CursorId::Y, 100}, {CursorId::Z, 150}};
    for (const auto& [id, x] : placements) {
      OnOffButton(w, id)->click();
      testing::ClickAt(f, x);
    }
    for (const auto& [id, x] : placements) {
      const TColor pure = std::array{clRed, clGreen, clBlue}[CursorNumber(id)];
      EXPECT_EQ(f.Pixel(x, 60), pure) << background;      // the line
      EXPECT_EQ(f.Pixel(x - 13, 5), pure) << background;  // the flag's box
    }
    // After a paint as well.
    w.PaintBox1->Repaint();
    EXPECT_EQ(f.Pixel(100, 60), clGreen) << background;
  }
}

}  // namespace
}  // namespace kvx
