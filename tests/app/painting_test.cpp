#include <gtest/gtest.h>

#include <QLabel>

#include "platform/scroll_box.h"
#include "support/form_fixture.h"
#include "view/diagram_geometry.h"

namespace kvx {
namespace {

using testing::FormFixture;

TEST(Painting, WorkedExampleOnCream) {
  FormFixture f;
  f.ShowCapture({0x80, 0x80, 0x00, 0x00, 0x80});
  EXPECT_EQ(f.form->PaintBox1->size(), QSize(4, 663));
  for (const TraceSegment& s : f.form->RowSeparators) EXPECT_EQ(s.X2, 4);
  // Channel 1: high run, edge at x = 2 down to and including the low row, low run, edge at 4
  // (which lies just beyond the 4-pixel-wide diagram).
  EXPECT_EQ(f.Pixel(0, 36), clBlack);
  EXPECT_EQ(f.Pixel(1, 36), clBlack);
  for (int y = 36; y <= 93; ++y) EXPECT_EQ(f.Pixel(2, y), clBlack) << y;
  EXPECT_EQ(f.Pixel(2, 94), clCream);
  EXPECT_EQ(f.Pixel(3, 93), clBlack);
  EXPECT_EQ(f.Pixel(3, 36), clCream);
  EXPECT_EQ(f.Pixel(1, 60), clCream);
  // Channel 2 stays low.
  for (int x = 0; x < 4; ++x) EXPECT_EQ(f.Pixel(x, 165), clBlack);
  EXPECT_EQ(f.Pixel(1, 108), clCream);
  // Dotted separators a tenth darker than cream.
  EXPECT_EQ(f.Pixel(0, 24), 0xD8E2CBu);
  EXPECT_EQ(f.Pixel(1, 24), clCream);
  EXPECT_EQ(f.Pixel(2, 600), 0xD8E2CBu);
}

TEST(Painting, LeavesTheRestingPenAfterEveryPaint) {
  FormFixture f;
  f.form->LinesColor = 0x123456;
  f.form->PaintBox1->Repaint();  // no capture: every trace is empty
  CanvasPen pen = f.form->PaintBox1->canvas().Pen;
  EXPECT_EQ(pen.Mode, PenMode::pmNotXor);
  EXPECT_EQ(pen.Style, PenStyle::psSolid);
  EXPECT_EQ(pen.Color, 0x123456u);
  f.ShowCapture({0x00, 0xFF, 0x00});
  pen = f.form->PaintBox1->canvas().Pen;
  EXPECT_EQ(pen.Mode, PenMode::pmNotXor);
  EXPECT_EQ(pen.Style, PenStyle::psSolid);
  EXPECT_EQ(pen.Color, 0x123456u);
  EXPECT_EQ(f.Pixel(1, 36), 0x123456u);  // traces in the lines colour
}

TEST(Painting, SeparatorColourFollowsTheBackground) {
  FormFixture f;
  f.form->SampleBuffer = SampleBuffer(50, 0x00);
  f.form->BuildTraces();
  for (const auto& [background, separator] :
       {std::pair<TColor, TColor>{clBlack, 1000}, {clWhite, 0xE66665}}) {
    f.form->ScrollBox1->SetColor(background);
    f.form->PaintBox1->Repaint();
    EXPECT_EQ(f.Pixel(10, 96), separator);
    EXPECT_EQ(f.Pixel(11, 96), background);
  }
}

TEST(Painting, ScrollingExposesNewPartsAndLabelsFollowVertically) {
  FormFixture f;
  f.form->showNormal();
  f.form->setWindowState(Qt::WindowNoState);
  f.form->resize(700, 450);
  QCoreApplication::processEvents();
  SampleBuffer samples;
  for (int i = 0; i < 5000; ++i) samples.push_back(static_cast<Sample>(i / 7));
  f.ShowCapture(samples);
  const QRect before = f.form->PaintBox1->VisibleRect();
  ASSERT_LT(before.height(), 663);
  ASSERT_EQ(f.form->ChannelLabels[0]->y(), 53);

  f.form->ScrollBox1->SetVertPosition(40);
  f.form->ScrollBox1->SetHorzPosition(3000);
  f.form->PaintBox1->Synchronize();
  EXPECT_EQ(f.form->PaintBox1->VisibleRect().topLeft(), QPoint(3000, 40));
  EXPECT_EQ(f.form->ChannelLabels[0]->y(), 13);
  EXPECT_EQ(f.form->ChannelButtons[7]->y(), 557 - 40);
  // What scrolled into view was painted: channel 3 (bit 5) changes every 224 samples, so
  // its edge at 3136 = 14 x 224 is in view.
  const int high = f.form->Layout().HighY(2);
  EXPECT_EQ(f.Pixel(3136, high + 3), clBlack);
  EXPECT_EQ(f.Pixel(3137, high + 3), clCream);
  EXPECT_EQ(f.Pixel(3137, f.form->Layout().LowY(2)), clBlack);  // low after the edge
  EXPECT_EQ(f.Pixel(3135, high), clBlack);                       // high before it

  f.form->ScrollBox1->SetVertPosition(0);
  f.form->PaintBox1->Synchronize();
  EXPECT_EQ(f.form->ChannelLabels[0]->y(), 53);
}

TEST(Painting, DrawingOutsideAPaintGoesToTheSamePixels) {
  FormFixture f;
  f.ShowCapture(SampleBuffer(200, 0x00));
  Canvas& canvas = f.form->PaintBox1->canvas();
  canvas.Pen.Color = 0x0F04FF;  // not-xor over cream shows pure red
  canvas.MoveTo(50, 0);
  canvas.LineTo(50, 100);
  EXPECT_EQ(f.Pixel(50, 10), clRed);
  canvas.MoveTo(50, 0);
  canvas.LineTo(50, 100);
  EXPECT_EQ(f.Pixel(50, 10), clCream);
  canvas.Pen.Color = clBlack;
}

}  // namespace
}  // namespace kvx
