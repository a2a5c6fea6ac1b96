// The picture of a diagram: its size by range, zoom and screen height, its pixels, and that it
// shows what the window shows for the same capture.
#include "export/diagram_picture.h"

#include <gtest/gtest.h>

#include <QLabel>

#include "capture/row_layout.h"
#include "support/form_fixture.h"
#include "view/diagram_geometry.h"
#include "view/label_column.h"

namespace kvx {
namespace {

TColor At(const QImage& image, int x, int y) { return FromPixel(image.pixel(x, y)); }

const SampleBuffer kWorkedExample{0x80, 0x80, 0x00, 0x00, 0x80};

TEST(DiagramPicture, SizeFollowsRangeZoomAndScreenHeight) {
  struct Case {
    DiagramView view;
    int width, height;
  };
  const Case cases[] = {
      {{0, 5, 1, 768}, 4, 663},   // the last sample adds no width, as in the window
      {{0, 5, 8, 768}, 32, 663},
      {{1, 3, 2, 768}, 4, 663},   // samples 1 and 2, two pixels each
      {{2, 5, 1, 600}, 2, 495},   // up to the end: the end of the diagram
      {{4, 5, 4, 1080}, 0, 975},  // the last sample alone shows no width
      {{0, 5, 8, 768, 3}, 3, 663},     // fitted: the width asked for, whatever the zoom
      {{4, 5, 1, 768, 100}, 100, 663},  // even for the last sample alone
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DiagramPictureWidth(kWorkedExample.size(), c.view), c.width);
    const QImage picture = RenderDiagramPicture(kWorkedExample, c.view);
    EXPECT_EQ(picture.size(), QSize(kLabelColumnWidth + c.width, c.height))
        << c.view.From << ".." << c.view.To << " x" << c.view.Zoom;
  }
}

TEST(DiagramPicture, WorkedExamplePixels) {
  const QImage picture = RenderDiagramPicture(kWorkedExample, {0, 5, 1, 768});
  const int x0 = kLabelColumnWidth;
  // Channel 1 high, its edge at x = 2 down to and including the low row, then low.
  EXPECT_EQ(At(picture, x0 + 0, 36), clBlack);
  for (int y = 36; y <= 93; ++y) EXPECT_EQ(At(picture, x0 + 2, y), clBlack) << y;
  EXPECT_EQ(At(picture, x0 + 2, 94), clCream);
  EXPECT_EQ(At(picture, x0 + 3, 93), clBlack);
  EXPECT_EQ(At(picture, x0 + 3, 36), clCream);
  EXPECT_EQ(At(picture, x0 + 1, 60), clCream);
  EXPECT_EQ(At(picture, x0 + 1, 165), clBlack);  // channel 2 stays low
  // Dotted separators a tenth darker than cream.
  EXPECT_EQ(At(picture, x0 + 0, 24), 0xD8E2CBu);
  EXPECT_EQ(At(picture, x0 + 1, 24), clCream);
  EXPECT_EQ(At(picture, x0 + 2, 600), 0xD8E2CBu);
  // The label column: the window's face, with purple text in each row's label box.
  EXPECT_EQ(At(picture, 2, 10), clBtnFace);
  EXPECT_EQ(At(picture, kLabelColumnWidth - 1, 300), clBtnFace);
  const RowLayout layout = RowLayout::FromScreenHeight(768);
  for (int k = 0; k < kChannelCount; ++k) {
    int purple = 0;
    for (int y = layout.RowTop(k); y < layout.RowTop(k) + 22; ++y)
      for (int x = kChannelLabelLeft; x < 50; ++x) purple += At(picture, x, y) == clPurple;
    EXPECT_GT(purple, 10) << "label " << k + 1;
  }
}

TEST(DiagramPicture, ARangeShowsItsStretchOfTheWholeDiagram) {
  // From sample 2 on, at zoom 4: the edge into sample 2 is the picture's first column.
  const QImage picture = RenderDiagramPicture(kWorkedExample, {2, 4, 4, 768});
  ASSERT_EQ(picture.width(), kLabelColumnWidth + 8);
  const int x0 = kLabelColumnWidth;
  for (int y = 36; y <= 93; ++y) EXPECT_EQ(At(picture, x0, y), clBlack) << y;
  EXPECT_EQ(At(picture, x0 + 1, 36), clCream);
  for (int x = x0; x < x0 + 8; ++x) EXPECT_EQ(At(picture, x, 93), clBlack) << x;
  // The dots keep the phase they have in the whole diagram: even x are drawn.
  EXPECT_EQ(At(picture, x0 + 0, 96), 0xD8E2CBu);
  EXPECT_EQ(At(picture, x0 + 1, 96), clCream);
}

TEST(DiagramPicture, ShowsWhatTheWindowShowsForTheSameCapture) {
  SampleBuffer samples;
  for (int i = 0; i < 3000; ++i) samples.push_back(static_cast<Sample>((i * 37) ^ (i / 5)));
  testing::FormFixture f;
  f.ShowCapture(samples);
  const QImage picture = RenderDiagramPicture(samples, {0, samples.size(), 1, 768});

  const QRect visible = f.form->PaintBox1->VisibleRect();
  ASSERT_GT(visible.width(), 500);
  ASSERT_GT(visible.height(), 500);
  int differing = 0;
  for (int y = visible.top(); y <= visible.bottom(); ++y)
    for (int x = visible.left(); x <= visible.right(); ++x)
      differing += At(picture, kLabelColumnWidth + x, y) != f.Pixel(x, y);
  EXPECT_EQ(differing, 0);

  // Each label as the window draws it, on the window's own face.
  for (int k = 0; k < kChannelCount; ++k) {
    QLabel* label = f.form->ChannelLabels[k];
    const QImage shown = label->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QImage drawn = picture.copy(QRect(label->pos(), label->size()));
    EXPECT_EQ(shown, drawn) << "label " << k + 1;
  }
}

}  // namespace
}  // namespace kvx
