// The wheel and the keys over the diagram: Ctrl + wheel zooms about the pointer, the plain wheel
// scrolls sideways when there is nothing to scroll vertically, and the focused diagram scrolls
// and zooms from the keyboard; none of it touches a cursor.
#include <gtest/gtest.h>

#include <QAction>
#include <QScrollBar>
#include <QSignalSpy>

#include "app/additions.h"
#include "platform/buttons.h"
#include "platform/scroll_box.h"
#include "support/window_actions.h"

namespace kvx {
namespace {

using testing::FormFixture;

// The diagram is far wider than the view at every zoom: at zoom 8 the paint box is (32768 - 1) * 8
// = 262136 pixels wide, as the width check in the first wheel test expects.
constexpr int kSamples = 32768;

// The window as the program makes it: with its additions, and a long capture on screen.
struct Navigation {
  // Builds the window with its additions and a capture whose sample i is built from i * 7 / 5. It
  // then installs and paints the capture and lets pending events run, so every test starts with
  // the diagram laid out at zoom 1.
  Navigation() {
    new WindowAdditions(*f.form);
    SampleBuffer samples(kSamples);
    for (int i = 0; i < kSamples; ++i) samples[static_cast<std::size_t>(i)] = Sample(i * 7 / 5);
    f.form->SampleBuffer = samples;
    f.form->BuildTraces();
    f.form->InstallCapture();
    f.form->PaintBox1->Repaint();
    QCoreApplication::processEvents();
  }
  TSDIAppForm& w() { return *f.form; }
  ScrollBox& box() { return *f.form->ScrollBox1; }
  // Left is the horizontal scroll position in paint-box pixels. Dividing a paint-box x by
  // ZoomFactor gives the sample index, which the tests use to check what stays under the pointer.
  int Left() { return box().HorzPosition(); }
  int ViewWidth() { return box().viewport()->width(); }
  // Ctrl + wheel with the pointer `inView` pixels from the view's left edge.
  void CtrlWheel(int inView, int angle) {
    // Adding the scroll position turns the view offset into a paint-box point, which
    // WheelOverDiagramAt expects.
    testing::WheelOverDiagramAt(f, QPointF(Left() + inView, testing::kPointerY), QPoint(0, angle),
                                Qt::ControlModifier);
  }
  // Gives the window a size at which the diagram scrolls vertically as well.
  void MakeLow() {
    // Leaves any maximized state first so that the resize takes effect. At 1024 by 500 the rows no
    // longer fit and the vertical scroll bar gets a range, as the tests assert.
    w().setWindowState(Qt::WindowNoState);
    w().resize(1024, 500);
    QCoreApplication::processEvents();
  }
  QList<QAction*> CheckedZoomItems() {
    QList<QAction*> checked;
    // The tests expect exactly one of these four items to be checked: the one for the current
    // zoom.
    for (QAction* item : {w().N1001, w().N2001, w().N4001, w().N8001})
      if (item->isChecked()) checked << item;
    return checked;
  }

  FormFixture f;
};

TEST(WheelZoom, EachNotchIsOneStepOfTheZoomButtonsAboutThePointer) {
  Navigation n;
  struct Step {
    int angle;          // of one wheel event
    int zoom;           // afterwards
    const char* panel;  // panel 0 afterwards
  } steps[] = {
      {120, 2, "   200%"},  {120, 4, "   400%"}, {120, 8, "   800%"},
      {120, 8, "   800%"},  // at the limit: nothing, as "Zoom In" does nothing
      {-120, 4, "   400%"}, {-240, 1, "   100%"},  // a fast turn: two notches at once
      {-120, 1, "   100%"},
  };
  // Starts well inside the capture, so zooming about any of the three pointer positions has room
  // on both sides.
  n.box().SetHorzPosition(5000);
  // Indexed by zoom factor, so only entries 1, 2, 4 and 8 hold an item; after zooming to 4, N4001
  // must be the only checked item.
  QAction* const checkedFor[] = {nullptr, n.w().N1001, n.w().N2001, nullptr, n.w().N4001,
                                 nullptr, nullptr,     nullptr,     n.w().N8001};
  // The same steps run for three pointer positions, one near the view's left edge. Each run starts
  // at zoom 1 because the steps end there.
  for (const int inView : {300, 7, 901}) {
    // The sample under the pointer before the run. At left 5000 with the pointer at 300 it is
    // 5300, so after zooming to 2, Left + 300 must land on 10600 or 10601.
    const int sample = (n.Left() + inView) / n.w().ZoomFactor;
    for (const Step& s : steps) {
      SCOPED_TRACE(::testing::Message() << "pointer at " << inView << ", turn " << s.angle
                                        << " to " << s.zoom);
      // A new spy for each step, so its count is the number of zoom steps that this one wheel
      // event applied.
      QSignalSpy zoomed(n.f.form.get(), &TSDIAppForm::ZoomApplied);
      const int leftBefore = n.Left();
      const int zoomBefore = n.w().ZoomFactor;
      n.CtrlWheel(inView, s.angle);
      EXPECT_EQ(n.w().ZoomFactor, s.zoom);
      EXPECT_EQ(n.w().AppliedZoom, s.zoom);
      EXPECT_EQ(n.f.Panel(0), s.panel);
      EXPECT_EQ(n.CheckedZoomItems(), QList<QAction*>{checkedFor[s.zoom]});
      // One ZoomApplied for each doubling or halving: -240 from zoom 4 to 1 gives |log2 1 - log2
      // 4| = 2 signals, while a turn at the 800% limit gives 0.
      EXPECT_EQ(zoomed.count(), std::abs(std::log2(s.zoom) - std::log2(zoomBefore)));
      // Each gap between samples takes zoom pixels: at zoom 2 the paint box is 32767 * 2 = 65534
      // wide.
      EXPECT_EQ(n.w().PaintBox1->width(), (kSamples - 1) * s.zoom);
      // The sample under the pointer stays under it.
      EXPECT_EQ((n.Left() + inView) / n.w().ZoomFactor, sample);
      // When nothing zoomed, as at the 800% limit, the wheel event must not fall through to the
      // scroll box as an ordinary scroll.
      if (zoomed.count() == 0) {
        EXPECT_EQ(n.Left(), leftBefore) << "no page scroll either";
      }
    }
  }
}

TEST(WheelZoom, NearTheStartTheViewStopsAtTheStart) {
  Navigation n;
  n.w().N2001->trigger();
  n.box().SetHorzPosition(100);
  n.CtrlWheel(400, -120);  // sample 250 would need the view to start at -150
  EXPECT_EQ(n.w().ZoomFactor, 1);
  EXPECT_EQ(n.Left(), 0);
  n.box().SetHorzPosition(n.box().horizontalScrollBar()->maximum());
  // Zoom is 1 here, so the scroll position plus the pointer offset is the sample index itself.
  const int sample = n.Left() + 20;
  n.CtrlWheel(20, 120);
  EXPECT_EQ(n.w().ZoomFactor, 2);
  EXPECT_EQ((n.Left() + 20) / 2, sample) << "room enough at the end after zooming in";
}

TEST(WheelZoom, FinerWheelsZoomOnceForEveryWholeNotchGathered) {
  struct Case {
    const char* what;
    std::vector<int> turns;
    int zoom;
  } cases[] = {
      {"three quarters of a notch", {30, 30, 30}, 1},
      {"a whole notch in quarters", {30, 30, 30, 30}, 2},
      {"a notch and a half, then a half", {60, 60, 60, 60}, 4},
      {"there and back", {60, -60, 60, -60}, 1},
      {"eighths of a notch out from 800 %", {-15, -15, -15, -15, -15, -15, -15, -15}, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Navigation n;
    // Cases that turn outwards start at 800%, so there is room to zoom out.
    if (c.turns.front() < 0) n.w().N8001->trigger();
    // Parts of the 120-unit notch add up until a whole notch is reached: 60 + 60 zooms once and
    // the next 60 + 60 again, giving 4, while 60 then -60 cancel out.
    for (const int turn : c.turns) n.CtrlWheel(200, turn);
    EXPECT_EQ(n.w().ZoomFactor, c.zoom);
  }
}

TEST(Wheel, ThePlainWheelScrollsSidewaysWhenThereIsNothingToScrollVertically) {
  Navigation n;
  ASSERT_EQ(n.box().verticalScrollBar()->maximum(), 0) << "a full screen shows all rows";
  n.box().SetHorzPosition(5000);
  testing::WheelOverDiagram(n.f, QPoint(0, -120));  // towards the user: on in time
  EXPECT_GT(n.Left(), 5000);
  testing::WheelOverDiagram(n.f, QPoint(0, 120));
  // Returning exactly to 5000 shows that both directions scroll by the same amount.
  EXPECT_EQ(n.Left(), 5000);
  EXPECT_EQ(n.w().ZoomFactor, 1);

  // Once the rows overflow, the plain wheel scrolls vertically and leaves the horizontal position
  // alone, and Shift turns it back into a sideways scroll.
  n.MakeLow();
  ASSERT_GT(n.box().verticalScrollBar()->maximum(), 0);
  testing::WheelOverDiagram(n.f, QPoint(0, -120));
  EXPECT_EQ(n.Left(), 5000);
  EXPECT_GT(n.box().VertPosition(), 0);
  testing::WheelOverDiagram(n.f, QPoint(0, -120), Qt::ShiftModifier);
  EXPECT_GT(n.Left(), 5000);
}

TEST(Keys, AClickOrTabFocusesTheDiagramAndTheClickStillPlacesTheCursor) {
  Navigation n;
  n.w().activateWindow();
  // Focus starts on a channel button, so the click must move focus to the scroll box itself, not
  // to the paint box inside it.
  n.w().ChannelButtons[0]->setFocus(Qt::OtherFocusReason);
  ASSERT_EQ(QApplication::focusWidget(), n.w().ChannelButtons[0]);
  n.w().ToolButton8->click();  // X on
  testing::ClickAt(n.f, 123);
  EXPECT_EQ(QApplication::focusWidget(), &n.box());
  EXPECT_EQ(n.w().XCursorPos, 123);
  EXPECT_EQ(n.f.Panel(2), "X:61.5 us");

  n.w().ChannelButtons[0]->setFocus(Qt::OtherFocusReason);
  int presses = 0;
  // At most 20 Tabs, so a focus chain that never reaches the diagram fails the test instead of
  // looping forever.
  while (QApplication::focusWidget() != &n.box() && presses < 20) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    ++presses;
  }
  EXPECT_EQ(QApplication::focusWidget(), &n.box()) << "Tab reaches the diagram";
}

TEST(Keys, TheFocusedDiagramScrollsByKeys) {
  Navigation n;
  n.MakeLow();
  n.w().activateWindow();
  n.box().setFocus(Qt::OtherFocusReason);
  // Arrows step a tenth of the view width, page keys a whole width, Home and End jump to the ends,
  // and Up and Down move by one row pitch. With a view 1000 wide, Left would go from 5000 to 4900.
  const int width = n.ViewWidth();
  const int end = n.box().horizontalScrollBar()->maximum();
  const int bottom = n.box().verticalScrollBar()->maximum();
  // If the range were no larger than one row pitch, Down from 10 would be clamped and the case
  // would not show a full step.
  ASSERT_GT(bottom, n.w().RowPitch);
  struct Case {
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    int left, top;  // afterwards, from 5000 and 10
  } cases[] = {
      {Qt::Key_Left, Qt::NoModifier, 5000 - width / 10, 10},
      {Qt::Key_Right, Qt::NoModifier, 5000 + width / 10, 10},
      {Qt::Key_Right, Qt::ShiftModifier, 5000 + width / 10, 10},
      {Qt::Key_PageUp, Qt::NoModifier, 5000 - width, 10},
      {Qt::Key_PageDown, Qt::NoModifier, 5000 + width, 10},
      {Qt::Key_Home, Qt::NoModifier, 0, 10},
      {Qt::Key_End, Qt::NoModifier, end, 10},
      {Qt::Key_Up, Qt::NoModifier, 5000, 0},
      {Qt::Key_Down, Qt::NoModifier, 5000, 10 + n.w().RowPitch},
      {Qt::Key_Left, Qt::KeypadModifier, 5000 - width / 10, 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(QKeySequence(c.key | c.modifiers).toString().toStdString());
    n.box().SetHorzPosition(5000);
    n.box().SetVertPosition(10);
    // Sent to whatever widget holds focus, so a case also fails if some key moved the focus away
    // from the diagram.
    QTest::keyClick(QApplication::focusWidget(), c.key, c.modifiers);
    EXPECT_EQ(n.Left(), c.left);
    EXPECT_EQ(n.box().VertPosition(), c.top);
  }
  // At the bottom, Down must stay within the range, and none of the keys may have changed the
  // zoom.
  n.box().SetVertPosition(bottom);
  QTest::keyClick(&n.box(), Qt::Key_Down);
  EXPECT_EQ(n.box().VertPosition(), bottom);
  EXPECT_EQ(n.w().ZoomFactor, 1);
}

TEST(Keys, EndShowsTheLastSampleAtTheRightEdge) {
  Navigation n;
  for (QAction* zoom : {n.w().N1001, n.w().N8001}) {
    zoom->trigger();
    n.box().setFocus(Qt::OtherFocusReason);
    QTest::keyClick(&n.box(), Qt::Key_End);
    // The view's right edge must sit exactly on the last sample's x, (32768 - 1) * zoom, both at
    // 100% and at 800%.
    EXPECT_EQ(n.Left() + n.ViewWidth(), (kSamples - 1) * n.w().ZoomFactor);
    QTest::keyClick(&n.box(), Qt::Key_Home);
    EXPECT_EQ(n.Left(), 0);
  }
}

TEST(Keys, CtrlPlusAndMinusZoomThroughTheZoomButtonsAboutTheMiddle) {
  Navigation n;
  n.box().SetHorzPosition(9000);
  // Keyboard zoom has no pointer, so it keeps the sample at the middle of the view in place. At
  // zoom 1 this pixel is also the sample index.
  const int middle = n.ViewWidth() / 2;
  const int sample = n.Left() + middle;
  struct Case {
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    int zoom;
  } cases[] = {
      {Qt::Key_Plus, Qt::ControlModifier, 2},
      {Qt::Key_Equal, Qt::ControlModifier, 4},
      {Qt::Key_Plus, Qt::ControlModifier | Qt::ShiftModifier, 8},  // "+" typed with Shift
      {Qt::Key_Plus, Qt::ControlModifier | Qt::KeypadModifier, 8},
      {Qt::Key_Minus, Qt::ControlModifier, 4},
      {Qt::Key_Minus, Qt::ControlModifier | Qt::KeypadModifier, 2},
      {Qt::Key_Minus, Qt::NoModifier, 2},  // not without Ctrl
      {Qt::Key_Minus, Qt::ControlModifier, 1},
      {Qt::Key_Minus, Qt::ControlModifier, 1},
  };
  // Cases run in sequence, each from where the previous one left off. Ctrl with Plus or Equal
  // doubles, Ctrl with Minus halves, plain Minus does nothing, and zooming below 100% stays at 1.
  for (const Case& c : cases) {
    SCOPED_TRACE(QKeySequence(c.key | c.modifiers).toString().toStdString());
    QTest::keyClick(&n.box(), c.key, c.modifiers);
    EXPECT_EQ(n.w().ZoomFactor, c.zoom);
    EXPECT_EQ(n.f.Panel(0), QStringLiteral("   %1").arg(c.zoom * 100) + "%");
    EXPECT_EQ((n.Left() + middle) / c.zoom, sample);
  }
}

// Presses the middle button `fromInView` (view pixels) over the diagram, drags it by `by` in a
// few moves and lets go, as a hand does: the pointer stays put on the screen while the diagram
// scrolls under it.
void MiddleDrag(Navigation& n, QPoint fromInView, QPoint by) {
  QWidget* paintBox = n.w().PaintBox1;
  // Positions are kept global. Each event's paint-box position is mapped from the same screen
  // point when it is sent, so the point moves across the paint box as the diagram scrolls under a
  // still hand.
  const QPoint start = n.box().viewport()->mapToGlobal(fromInView);
  const auto send = [paintBox](QEvent::Type type, QPoint at, Qt::MouseButton button,
                               Qt::MouseButtons held) {
    QMouseEvent event(type, paintBox->mapFromGlobal(QPointF(at)), QPointF(at), button, held,
                      Qt::NoModifier);
    // Delivered at once to the paint box, with the held buttons given explicitly in each event.
    QApplication::sendEvent(paintBox, &event);
  };
  send(QEvent::MouseButtonPress, start, Qt::MiddleButton, Qt::MiddleButton);
  // Four moves of a quarter each: with by.x() = -120 they land at -30, -60, -90 and -120 from the
  // start.
  for (int step = 1; step <= 4; ++step)
    send(QEvent::MouseMove, start + by * step / 4, Qt::NoButton, Qt::MiddleButton);
  send(QEvent::MouseButtonRelease, start + by, Qt::MiddleButton, Qt::NoButton);
}

TEST(MiddleButton, DraggingPansTheDiagramAndLeavesTheCursorsAlone) {
  Navigation n;
  n.MakeLow();
  n.w().ToolButton8->click();
  testing::ClickAt(n.f, 5200);  // the X cursor, in view at 5000
  const int cursor = n.w().XCursorPos;
  const int bottom = n.box().verticalScrollBar()->maximum();
  ASSERT_GT(bottom, 40);
  struct Case {
    int left, top;  // before
    QPoint by;      // the drag
    int leftAfter, topAfter;
  } cases[] = {
      {5000, 10, {-120, -25}, 5120, 35},  // the diagram follows the hand: left and up
      {5000, 30, {300, 20}, 4700, 10},
      {5000, 10, {0, 60}, 5000, 0},             // stops at the top
      {100, 10, {500, 0}, 0, 10},               // and at the start
      {5000, bottom - 5, {0, -50}, 5000, bottom},  // and at the bottom
  };
  // The diagram scrolls opposite to the drag: (-120, -25) from 5000, 10 gives 5120, 35. Positions
  // clamp at 0 and at the vertical maximum.
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.by.x()) + ", " + std::to_string(c.by.y()));
    n.box().SetHorzPosition(c.left);
    n.box().SetVertPosition(c.top);
    MiddleDrag(n, QPoint(300, 100), c.by);
    EXPECT_EQ(n.Left(), c.leftAfter);
    EXPECT_EQ(n.box().VertPosition(), c.topAfter);
    // A middle drag must keep the cursor's sample position and must not leave the left-button drag
    // state set.
    EXPECT_EQ(n.w().XCursorPos, cursor);
    EXPECT_FALSE(n.w().DragActive);
  }
  // The left button is still the cursors'.
  n.box().SetHorzPosition(5000);
  testing::ClickAt(n.f, 5400);
  EXPECT_EQ(n.w().XCursorPos, 5400);
}

TEST(MiddleButton, WhereAllRowsFitItPansOnlySideways) {
  Navigation n;
  ASSERT_EQ(n.box().verticalScrollBar()->maximum(), 0);
  n.box().SetHorzPosition(5000);
  MiddleDrag(n, QPoint(300, 100), QPoint(-80, -70));
  // Only the horizontal part applies: -80 becomes +80 of scroll, and the vertical part finds
  // nothing to scroll.
  EXPECT_EQ(n.Left(), 5080);
  EXPECT_EQ(n.box().VertPosition(), 0);
}

TEST(Navigation, NeitherMovesACursorNorWritesAPanel) {
  Navigation n;
  n.MakeLow();
  n.w().ToolButton9->click();
  testing::ClickAt(n.f, 150);
  n.w().ToolButton8->click();
  testing::ClickAt(n.f, 400);
  testing::HoverAt(n.f, 77);
  const QStringList panels = testing::Panels(n.f);
  // Cursors are compared as sample indices, pixel / zoom, since zooming rescales pixel positions
  // but must keep the samples.
  const auto cursorSamples = [&] {
    return std::vector<int>{n.w().XCursorPos / n.w().ZoomFactor,
                            n.w().YCursorPos / n.w().ZoomFactor};
  };
  const std::vector<int> samples = cursorSamples();

  n.box().setFocus(Qt::OtherFocusReason);
  for (const Qt::Key key : {Qt::Key_End, Qt::Key_Left, Qt::Key_PageUp, Qt::Key_Up, Qt::Key_Down,
                            Qt::Key_Home, Qt::Key_Right, Qt::Key_PageDown})
    QTest::keyClick(&n.box(), key);
  testing::WheelOverDiagram(n.f, QPoint(0, -120));
  testing::WheelOverDiagram(n.f, QPoint(0, 120), Qt::ShiftModifier);
  EXPECT_EQ(testing::Panels(n.f), panels);
  EXPECT_EQ(cursorSamples(), samples);
  EXPECT_TRUE(n.w().ToolButton8->isChecked());
  EXPECT_TRUE(n.w().ToolButton9->isChecked());

  // Ctrl + wheel goes up to 200%, Ctrl+Plus to 400%, and Ctrl+Minus back to 200%.
  n.CtrlWheel(500, 120);
  QTest::keyClick(&n.box(), Qt::Key_Plus, Qt::ControlModifier);
  QTest::keyClick(&n.box(), Qt::Key_Minus, Qt::ControlModifier);
  EXPECT_EQ(n.w().ZoomFactor, 2);
  EXPECT_EQ(cursorSamples(), samples);
  // Only the zoom panel changed, and the pair panel of X-Y reads the same distance.
  QStringList afterZoom = testing::Panels(n.f);
  // takeFirst removes the zoom panel, so the rest is compared with the snapshot minus its first
  // entry.
  EXPECT_EQ(afterZoom.takeFirst(), "   200%");
  QStringList before = panels;
  before.removeFirst();
  EXPECT_EQ(afterZoom, before);
  EXPECT_FALSE(n.w().DragActive);
}

}  // namespace
}  // namespace kvx
