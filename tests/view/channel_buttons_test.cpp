/*
 * Tests how clicks on the eight channel buttons change the trigger levels, the edge channel and
 * each button's glyph, depending on the pending trigger mode. It also checks that such clicks
 * leave the diagram's pixels and the status panels untouched.
 */
#include <gtest/gtest.h>

#include "support/form_fixture.h"

namespace kvx {
namespace {

using testing::FormFixture;

// Collects the glyphs in button order, so a whole row of buttons can be compared with one
// EXPECT_EQ.
std::vector<GlyphImage> Glyphs(const TSDIAppForm& w) {
  std::vector<GlyphImage> glyphs;
  for (const SpeedButton* b : w.ChannelButtons) glyphs.push_back(b->Glyph());
  return glyphs;
}

// Short names for the five glyph images, so the expected rows read like the buttons. As the tests
// below use them, L and H go with levels 0 and 1 in the default mode; R and F go with the edge
// channel at level 1 and 0; and _ goes with every other channel in AutoEdge.
constexpr GlyphImage L = GlyphImage::Image1, H = GlyphImage::Image2,
                     F = GlyphImage::Image3, R = GlyphImage::Image4, _ = GlyphImage::Image5;

TEST(ChannelButtons, AutoCmpFlipsOneLevel) {
  FormFixture f;
  QTest::mouseClick(f.form->ChannelButtons[2], Qt::LeftButton);
  EXPECT_EQ(f.form->TriggerLevels, (std::array<std::int32_t, 8>{0, 0, 1, 0, 0, 0, 0, 0}));
  EXPECT_EQ(Glyphs(*f.form), (std::vector<GlyphImage>{L, L, H, L, L, L, L, L}));
  QTest::mouseClick(f.form->ChannelButtons[2], Qt::LeftButton);
  EXPECT_EQ(f.form->TriggerLevels[2], 0);
  EXPECT_EQ(Glyphs(*f.form), std::vector<GlyphImage>(8, L));
}

TEST(ChannelButtons, AutoEdgeMovesTheEdgeAndFlipsTheClickedChannel) {
  FormFixture f;
  f.form->PendingSettings.TriggerMode = AutoEdge;  // chosen in the dialog, not yet committed
  f.form->TriggerLevels = {1, 0, 0, 0, 0, 0, 0, 0};
  f.form->EdgeChannel = 0;
  // As the expectations show, this click makes channel 4 the edge channel and sets its level to 1.
  f.form->SpeedButton5Click();
  EXPECT_EQ(f.form->EdgeChannel, 4);
  EXPECT_EQ(f.form->TriggerLevels, (std::array<std::int32_t, 8>{1, 0, 0, 0, 1, 0, 0, 0}));
  EXPECT_EQ(Glyphs(*f.form), (std::vector<GlyphImage>{_, _, _, _, R, _, _, _}));
  f.form->SpeedButton5Click();  // the edge channel's own button flips the direction
  EXPECT_EQ(Glyphs(*f.form), (std::vector<GlyphImage>{_, _, _, _, F, _, _, _}));
  EXPECT_EQ(f.form->TriggerLevels[4], 0);
  EXPECT_EQ(f.form->TriggerLevels[0], 1);  // the former edge channel's entry is kept
}

TEST(ChannelButtons, ManualAndUnknownModesChangeNothing) {
  // 9 serves as a mode that nothing handles. Toggling all eight channels under either mode must
  // leave levels, edge and glyphs at their defaults.
  for (std::uint8_t mode : {std::uint8_t{Manual}, std::uint8_t{9}}) {
    FormFixture f;
    f.form->PendingSettings.TriggerMode = mode;
    for (int k = 0; k < 8; ++k) f.form->ToggleChannelButton(k);
    EXPECT_EQ(f.form->TriggerLevels, (std::array<std::int32_t, 8>{}));
    EXPECT_EQ(f.form->EdgeChannel, 0);
    EXPECT_EQ(Glyphs(*f.form), std::vector<GlyphImage>(8, L));
  }
}

TEST(ChannelButtons, AClickNeverRepaintsNorWritesAPanel) {
  FormFixture f;
  f.ShowCapture(SampleBuffer(300, 0x00));
  Canvas& canvas = f.form->PaintBox1->canvas();
  canvas.Pen.Color = clBlack;
  canvas.MoveTo(10, 200);  // a mark that any repaint would wipe out
  canvas.LineTo(20, 200);
  const QImage before = f.form->PaintBox1->VisibleImage();
  QStringList panels;
  for (int i = 0; i < 10; ++i) panels << f.Panel(i);
  for (int k = 0; k < 8; ++k) QTest::mouseClick(f.form->ChannelButtons[k], Qt::LeftButton);
  // Lets any repaint or panel update that the clicks queued run before the comparison, so a
  // deferred repaint would also be caught.
  QCoreApplication::processEvents();
  EXPECT_EQ(f.form->PaintBox1->VisibleImage(), before);
  for (int i = 0; i < 10; ++i) EXPECT_EQ(f.Panel(i), panels[i]);
}

}  // namespace
}  // namespace kvx
