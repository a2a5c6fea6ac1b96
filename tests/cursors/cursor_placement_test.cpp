// Placing and dragging the active cursor with the mouse, and the status panels it writes.
#include <gtest/gtest.h>

#include <QLocale>

#include "platform/scroll_box.h"
#include "support/window_actions.h"

namespace kvx {
namespace {

using testing::FormFixture;
using testing::Panels;

TEST(CursorPlacement, PressSnapsToTheNearestSampleBoundaryAtEachZoom) {
  struct Case {
    QAction* TSDIAppForm::*zoomItem;
    int zoom, press, placed;
    const char* time;
  } cases[] = {
      {&TSDIAppForm::N1001, 1, 7, 7, "3.5 us"},   {&TSDIAppForm::N2001, 2, 7, 6, "1.5 us"},
      {&TSDIAppForm::N4001, 4, 6, 4, "0.5 us"},   {&TSDIAppForm::N4001, 4, 7, 8, "1.0 us"},
      {&TSDIAppForm::N8001, 8, 12, 8, "0.5 us"},  {&TSDIAppForm::N8001, 8, 13, 16, "1.0 us"},
  };
  for (const Case& c : cases) {
    for (const Qt::MouseButton button : {Qt::LeftButton, Qt::RightButton}) {
      SCOPED_TRACE(::testing::Message() << c.zoom << "x, press at " << c.press << ", button "
                                        << button);
      FormFixture f;
      TSDIAppForm& w = *f.form;
      f.ShowCapture(SampleBuffer(100, 0x00));
      (w.*c.zoomItem)->trigger();
      ASSERT_EQ(w.ZoomFactor, c.zoom);
      w.ToolButton8->click();
      testing::PressAt(f, c.press, button);
      EXPECT_TRUE(w.DragActive);
      testing::ReleaseAt(f, c.press, button);
      EXPECT_FALSE(w.DragActive);
      EXPECT_EQ(w.XCursorPos, c.placed);
      EXPECT_EQ(w.XCursorLine, (TraceSegment{c.placed, 0, c.placed, w.PaintBox1->height()}));
      EXPECT_EQ(f.Panel(1), c.time);
      EXPECT_EQ(f.Panel(2), QStringLiteral("X:") + c.time);
      EXPECT_EQ(f.Pixel(c.placed, 60), testing::NotXor(clCream, clRed));
    }
  }
}

TEST(CursorPlacement, WithoutACursorOrAButtonOnlyThePointerTimeChanges) {
  FormFixture f;
  TSDIAppForm& w = *f.form;
  f.ShowCapture(SampleBuffer(300, 0x0F));
  const auto expectOnlyPanel1 = [&](const QStringList& before, const char* time) {
    QStringList expected = before;
    expected[1] = time;
    EXPECT_EQ(Panels(f), expected);
  };

  // No cursor on: a press (and a drag) writes the time at the pointer only.
  QStringList before = Panels(f);
  QImage picture = testing::Picture(f);
  testing::PressAt(f, 40);
  expectOnlyPanel1(before, "20.0 us");
  testing::DragTo(f, 45);
  expectOnlyPanel1(before, "22.5 us");
  testing::ReleaseAt(f, 45);
  EXPECT_EQ(testing::Picture(f), picture);

  // A cursor on and placed: moving without a button leaves it where it is.
  w.ToolButton8->click();
  testing::ClickAt(f, 10);
  before = Panels(f);
  picture = testing::Picture(f);
  testing::HoverAt(f, 81);
  expectOnlyPanel1(before, "40.5 us");
  EXPECT_EQ(w.XCursorPos, 10);
  EXPECT_EQ(testing::Picture(f), picture);
}

TEST(CursorPlacement, DragWritesTheCursorsAndPairsPanels) {
  FormFixture f;
  TSDIAppForm& w = *f.form;
  f.ShowCapture(SampleBuffer(3000, 0x00));
  for (int panel = 5; panel <= 7; ++panel) w.StatusBar->SetPanelText(panel, "earlier");

  // Only X on: its own panel and the pointer's, nothing else.
  w.ToolButton8->click();
  testing::PressAt(f, 100);
  EXPECT_EQ(Panels(f).mid(1, 7), (QStringList{"50.0 us", "X:50.0 us", "Y:none", "Z:none",
                                              "earlier", "earlier", "earlier"}));
  // Y on but not placed: the X-Y distance counts from x = -1.
  testing::ReleaseAt(f, 100);
  w.ToolButton9->click();
  w.ToolButton11->click();  // back to X
  ASSERT_EQ(w.ToolButton11->ImageIndex(), 17);
  testing::ClickAt(f, 100);
  EXPECT_EQ(f.Panel(5), "X-Y:50.5 us");
  EXPECT_EQ(f.Panel(6), "earlier");

  // All three placed; dragging each rewrites its own panel and its two pairs.
  w.ToolButton11->click();  // Y
  testing::ClickAt(f, 2100);
  w.ToolButton10->click();  // Z, active
  testing::ClickAt(f, 40);
  EXPECT_EQ(Panels(f).mid(1, 7), (QStringList{"20.0 us", "X:50.0 us", "Y:1.0500 ms", "Z:20.0 us",
                                              "X-Y:1.0000 ms", "X-Z:30.0 us", "Y-Z:1.0300 ms"}));
  w.ToolButton11->click();  // X
  testing::PressAt(f, 300);
  testing::DragTo(f, 303);
  EXPECT_EQ(Panels(f).mid(1, 7), (QStringList{"151.5 us", "X:151.5 us", "Y:1.0500 ms", "Z:20.0 us",
                                              "X-Y:898.5 us", "X-Z:131.5 us", "Y-Z:1.0300 ms"}));
  testing::ReleaseAt(f, 303);
}

TEST(CursorPlacement, DragLeftOfThePaintBoxGoesNegative) {
  FormFixture f;
  TSDIAppForm& w = *f.form;
  f.ShowCapture(SampleBuffer(3000, 0x00));
  w.ScrollBox1->SetHorzPosition(20);
  w.ToolButton8->click();
  testing::PressAt(f, 30);
  testing::DragTo(f, -5);
  testing::ReleaseAt(f, -5);
  EXPECT_EQ(w.XCursorPos, -5);
  EXPECT_EQ(f.Panel(1), "-2.5 us");
  EXPECT_EQ(f.Panel(2), "X:-2.5 us");
  // Goto has nothing to show.
  w.ToolButton13->click();
  EXPECT_EQ(w.ScrollBox1->HorzPosition(), 20);
}

TEST(CursorReadouts, PairPanelSwitchesBetweenTimeAndFrequency) {
  FormFixture f;
  TSDIAppForm& w = *f.form;
  f.ShowCapture(SampleBuffer(2500, 0x00));
  w.ToolButton8->click();
  testing::ClickAt(f, 0);
  w.ToolButton9->click();
  testing::ClickAt(f, 2000);
  EXPECT_EQ(f.Panel(5), "X-Y:1.0000 ms");
  testing::ClickStatusBar(f, 350);
  EXPECT_FALSE(w.XYShowsTime);
  EXPECT_EQ(f.Panel(5), "X-Y:1000.0000 Hz");
  // The mode lasts: a drag writes the pair in it.
  testing::ClickAt(f, 3);
  EXPECT_EQ(f.Panel(5), "X-Y:666.6667 kHz");
  testing::ClickAt(f, 0);  // both on the same sample
  EXPECT_EQ(f.Panel(5), "X-Y:INF");
  testing::ClickAt(f, 2000);
  testing::ClickStatusBar(f, 350);
  EXPECT_TRUE(w.XYShowsTime);
  EXPECT_EQ(f.Panel(5), "X-Y:1.0000 ms");
}

TEST(CursorReadouts, StatusBarBoundsBelongToNoPanel) {
  struct Case {
    int x;
    int panel;  // toggled, or 0 for none
  } cases[] = {{330, 0}, {331, 5}, {419, 5}, {420, 0}, {421, 6}, {509, 6},
               {510, 0}, {511, 7}, {599, 7}, {600, 0}, {100, 0}, {650, 0}};
  FormFixture f;
  TSDIAppForm& w = *f.form;
  f.ShowCapture(SampleBuffer(100, 0x00));
  const std::pair<ToolButton*, int> placements[] = {
      {w.ToolButton8, 2}, {w.ToolButton9, 8}, {w.ToolButton10, 40}};
  for (const auto& [button, x] : placements) {
    button->click();
    testing::ClickAt(f, x);
  }
  const QStringList asTime{"X-Y:3.0 us", "X-Z:19.0 us", "Y-Z:16.0 us"};
  const QStringList asFrequency{"X-Y:333.3333 kHz", "X-Z:52.6316 kHz", "Y-Z:62.5000 kHz"};
  ASSERT_EQ(Panels(f).mid(5, 3), asTime);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.x);
    const QStringList before = Panels(f);
    const std::array<bool, 3> flags{w.XYShowsTime, w.XZShowsTime, w.YZShowsTime};
    testing::ClickStatusBar(f, c.x);
    QStringList expected = before;
    std::array<bool, 3> expectedFlags = flags;
    if (c.panel != 0) {
      const auto pair = static_cast<std::size_t>(c.panel - 5);
      expectedFlags[pair] = !flags[pair];
      expected[c.panel] = (expectedFlags[pair] ? asTime : asFrequency)[c.panel - 5];
    }
    EXPECT_EQ(Panels(f), expected);
    EXPECT_EQ((std::array<bool, 3>{w.XYShowsTime, w.XZShowsTime, w.YZShowsTime}), expectedFlags);
  }
}

TEST(CursorReadouts, PairPanelNeedsBothCursorsOn) {
  FormFixture f;
  TSDIAppForm& w = *f.form;
  f.ShowCapture(SampleBuffer(100, 0x00));
  w.ToolButton8->click();
  testing::ClickAt(f, 10);
  w.ToolButton10->click();  // Z on but not placed
  const QStringList before = Panels(f);
  for (const int x : {350, 550}) {  // X-Y: Y is off; Y-Z: Y is off
    testing::ClickStatusBar(f, x);
    EXPECT_EQ(Panels(f), before);
  }
  EXPECT_TRUE(w.XYShowsTime && w.YZShowsTime);
  // X-Z: both on, Z not placed: the distance to -1.
  testing::ClickStatusBar(f, 450);
  EXPECT_FALSE(w.XZShowsTime);
  EXPECT_EQ(f.Panel(6), "X-Z:181.8182 kHz");
}

// Sets the default locale for one test and puts the C locale back.
struct LocaleScope {
  explicit LocaleScope(const QLocale& locale) { QLocale::setDefault(locale); }
  ~LocaleScope() { QLocale::setDefault(QLocale::c()); }
};

TEST(CursorReadouts, TextsUseTheUsersDecimalSeparator) {
  const LocaleScope german{QLocale(QLocale::German, QLocale::Germany)};
  FormFixture f;
  TSDIAppForm& w = *f.form;
  f.ShowCapture(SampleBuffer(3000, 0x00));
  w.ToolButton8->click();
  testing::ClickAt(f, 1);
  EXPECT_EQ(f.Panel(1), "0,5 us");
  EXPECT_EQ(f.Panel(2), "X:0,5 us");
  w.ToolButton9->click();
  testing::ClickAt(f, 2049);
  EXPECT_EQ(f.Panel(5), "X-Y:1,0240 ms");
  testing::ClickStatusBar(f, 350);
  EXPECT_EQ(f.Panel(5), "X-Y:976,5625 Hz");
}

}  // namespace
}  // namespace kvx
