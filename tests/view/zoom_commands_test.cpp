// Zooming the diagram from the tool bar and the menu, and scrolling it.
#include <gtest/gtest.h>

#include <QAction>
#include <QScrollBar>

#include "platform/scroll_box.h"
#include "support/window_actions.h"

namespace kvx {
namespace {

using testing::FormFixture;

// The zoom commands, by what the user clicks.
enum class Command { ZoomIn, ZoomOut, Menu100, Menu200, Menu400, Menu800 };

// Zoom in and out are tool buttons, which are clicked; the four fixed zooms are menu actions,
// which are triggered.
void Perform(TSDIAppForm& w, Command command) {
  switch (command) {
    case Command::ZoomIn: w.ToolButton4->click(); break;
    case Command::ZoomOut: w.ToolButton6->click(); break;
    case Command::Menu100: w.N1001->trigger(); break;
    case Command::Menu200: w.N2001->trigger(); break;
    case Command::Menu400: w.N4001->trigger(); break;
    case Command::Menu800: w.N8001->trigger(); break;
  }
}

// Collects the checked fixed-zoom menu items; a consistent menu has exactly one.
QList<QAction*> CheckedZoomItems(const TSDIAppForm& w) {
  QList<QAction*> checked;
  for (QAction* item : {w.N1001, w.N2001, w.N4001, w.N8001})
    if (item->isChecked()) checked << item;
  return checked;
}

// Draws a mark on the diagram outside a paint; any repaint of the view wipes it out.
void Scribble(TSDIAppForm& w) {
  Canvas& canvas = w.PaintBox1->canvas();
  // The pen is saved and restored so the mark leaves the canvas pen as it found it; copy mode
  // makes the pixels exactly 0x123456.
  const CanvasPen pen = canvas.Pen;
  canvas.Pen = CanvasPen{0x123456, PenMode::pmCopy, PenStyle::psSolid};
  canvas.MoveTo(0, 5);
  canvas.LineTo(2, 5);
  canvas.Pen = pen;
}
bool ScribbleSurvived(const FormFixture& f) {
  // `LineTo` leaves its end point out, so the line from 0 to 2 colours only x 0 and x 1.
  return f.Pixel(0, 5) == 0x123456 && f.Pixel(1, 5) == 0x123456;
}

// Repeated `Menu800` and `Menu100` steps check that choosing the current zoom still sets the menu
// and panel and repaints.
TEST(ZoomCommands, EachCommandSetsZoomMenuWidthAndPanel) {
  struct Step {
    Command command;
    int zoom;
    const char* panel;
  } steps[] = {
      {Command::ZoomIn, 2, "   200%"},  {Command::ZoomIn, 4, "   400%"},
      {Command::ZoomIn, 8, "   800%"},  {Command::ZoomOut, 4, "   400%"},
      {Command::Menu100, 1, "   100%"}, {Command::Menu800, 8, "   800%"},
      {Command::Menu800, 8, "   800%"}, {Command::Menu200, 2, "   200%"},
      {Command::Menu400, 4, "   400%"}, {Command::ZoomOut, 2, "   200%"},
      {Command::ZoomOut, 1, "   100%"}, {Command::Menu100, 1, "   100%"},
  };
  FormFixture f;
  TSDIAppForm& w = *f.form;
  f.ShowCapture(SampleBuffer(1024, 0x00));
  // 1024 samples give a diagram 1023 pixels wide, one less than the sample count.
  ASSERT_EQ(w.PaintBox1->width(), 1023);
  const int height = w.PaintBox1->height();
  for (const Step& s : steps) {
    SCOPED_TRACE(s.panel);
    // Clearing the panel first means the expected text must come from the command itself.
    w.StatusBar->SetPanelText(0, "");
    Scribble(w);
    Perform(w, s.command);
    EXPECT_EQ(w.ZoomFactor, s.zoom);
    EXPECT_EQ(w.AppliedZoom, s.zoom);
    const QList<QAction*> checked = CheckedZoomItems(w);
    ASSERT_EQ(checked.size(), 1);
    EXPECT_EQ(checked[0]->text(), QString(s.panel).trimmed());
    EXPECT_EQ(f.Panel(0), s.panel);
    // Only the width scales; the height stays as it was at 100 %.
    EXPECT_EQ(w.PaintBox1->size(), QSize(1023 * s.zoom, height));
    // Each separator stretches to the new diagram width.
    for (const TraceSegment& separator : w.RowSeparators) EXPECT_EQ(separator.X2, 1023 * s.zoom);
    EXPECT_FALSE(ScribbleSurvived(f));  // repainted, also when the zoom stayed the same
  }
}

// At 800 % zoom in does nothing, and at 100 % zoom out does nothing: the menu, panel, traces,
// size, scroll position, cursor and pixels must all be left untouched.
TEST(ZoomCommands, AtTheLimitsNothingChanges) {
  const std::pair<Command, Command> cases[] = {{Command::Menu800, Command::ZoomIn},
                                               {Command::Menu100, Command::ZoomOut}};
  for (const auto& [to, noOp] : cases) {
    FormFixture f;
    TSDIAppForm& w = *f.form;
    f.ShowCapture(SampleBuffer(1024, 0x81));
    w.ToolButton8->click();
    testing::ClickAt(f, 48);
    Perform(w, to);
    // Lets queued work from the zoom run before the state is recorded.
    QCoreApplication::processEvents();
    // A menu out of step and a panel text that a zoom would rewrite.
    w.N4001->setChecked(true);
    w.StatusBar->SetPanelText(0, "mark");
    const ChannelTraces traces = w.ChannelTraces;
    const int zoom = w.ZoomFactor;
    const QSize size = w.PaintBox1->size();
    const int position = w.ScrollBox1->HorzPosition();
    const std::int32_t cursor = w.XCursorPos;
    Scribble(w);
    Perform(w, noOp);
    // Gives any deferred repaint the chance to run before the scribble is checked.
    QCoreApplication::processEvents();
    EXPECT_EQ(w.ZoomFactor, zoom);
    EXPECT_EQ(w.AppliedZoom, zoom);
    // Two checked items, the one the zoom set and the one checked by hand, show the ignored
    // command did not re-sync the menu.
    EXPECT_EQ(CheckedZoomItems(w).size(), 2);
    EXPECT_EQ(f.Panel(0), "mark");
    EXPECT_EQ(w.ChannelTraces, traces);
    EXPECT_EQ(w.PaintBox1->size(), size);
    EXPECT_EQ(w.ScrollBox1->HorzPosition(), position);
    EXPECT_EQ(w.XCursorPos, cursor);
    EXPECT_TRUE(ScribbleSurvived(f));
  }
}

TEST(ZoomCommands, StepwiseAndDirectZoomGiveTheSameDiagram) {
  SampleBuffer samples;
  // A ramp that rises by 13/3 per sample, so bit 7 switches at a sample that can be worked out
  // exactly.
  for (int i = 0; i < 700; ++i) samples.push_back(static_cast<Sample>(i * 13 / 3));
  FormFixture stepwise, direct;
  for (FormFixture* f : {&stepwise, &direct}) f->ShowCapture(samples);
  const ChannelTraces original = direct.form->ChannelTraces;
  for (int i = 0; i < 3; ++i) stepwise.form->ToolButton4->click();
  direct.form->N8001->trigger();
  // Both the traces and the painted picture must match, whether reached in three steps or in one.
  EXPECT_EQ(stepwise.form->ChannelTraces, direct.form->ChannelTraces);
  EXPECT_EQ(testing::Picture(stepwise), testing::Picture(direct));
  // Channel 1 rises at sample 30 (29 x 13 / 3 = 125 < 128 <= 30 x 13 / 3 = 130): at 800 % its
  // edge stands at x = 240.
  const int high = direct.form->Layout().HighY(0);
  const int low = direct.form->Layout().LowY(0);
  // At x 239 only the low level is drawn; x 240 has the vertical edge, checked one pixel below the
  // high level; at x 241 only the high level is drawn.
  EXPECT_EQ(direct.Pixel(239, low), clBlack);
  EXPECT_EQ(direct.Pixel(239, high), clCream);
  EXPECT_EQ(direct.Pixel(240, high + 1), clBlack);
  EXPECT_EQ(direct.Pixel(241, high), clBlack);
  EXPECT_EQ(direct.Pixel(241, low), clCream);
  direct.form->N1001->trigger();
  // Zooming 800 % back to 100 % gives the original traces exactly.
  EXPECT_EQ(direct.form->ChannelTraces, original);
}

// With no capture, the paint box starts 2 wide and scales by each ratio: 2 to 4 at 200 %, 16 at
// 800 %, 8 at 400 %, 2 at 100 %, while the separators stay of zero length.
TEST(ZoomCommands, BeforeAnyCaptureOnlyTheEmptyPaintBoxScales) {
  FormFixture f;
  TSDIAppForm& w = *f.form;
  ASSERT_EQ(w.PaintBox1->width(), 2);
  const std::pair<Command, int> steps[] = {
      {Command::Menu200, 4}, {Command::Menu800, 16}, {Command::ZoomOut, 8}, {Command::Menu100, 2}};
  for (const auto& [command, width] : steps) {
    Perform(w, command);
    EXPECT_EQ(w.PaintBox1->width(), width);
    for (const TraceSegment& separator : w.RowSeparators) {
      EXPECT_EQ(separator.X1, 0);
      EXPECT_EQ(separator.X2, 0);
    }
  }
}

// The position scales with the zoom: 500 at 200 % becomes 1000 at 400 %, 2000 at 800 %, and 2000 /
// 8 = 250 at 100 %.
TEST(ZoomCommands, ScrollPositionKeepsTheSamplesAtTheLeftEdge) {
  FormFixture f;
  TSDIAppForm& w = *f.form;
  f.ShowCapture(SampleBuffer(1024, 0x00));
  w.N2001->trigger();
  w.ScrollBox1->SetHorzPosition(500);
  ASSERT_EQ(w.ScrollBox1->HorzPosition(), 500);
  const std::pair<Command, int> steps[] = {
      {Command::ZoomIn, 1000}, {Command::ZoomIn, 2000}, {Command::Menu100, 250}};
  for (const auto& [command, position] : steps) {
    Perform(w, command);
    EXPECT_EQ(w.ScrollBox1->HorzPosition(), position);
    // The paint box's visible area begins exactly at the scroll position.
    EXPECT_EQ(w.PaintBox1->VisibleRect().left(), position);
  }
}

TEST(ZoomCommands, ScrollPositionAtTheEndOfTheRange) {
  // The view at the far right: zooming in moves past the end of the range the paint box had
  // before, so the range must follow the new width first. Also in a window not shown.
  for (const bool shown : {true, false}) {
    SCOPED_TRACE(shown ? "shown" : "hidden");
    FormFixture f;
    TSDIAppForm& w = *f.form;
    f.ShowCapture(SampleBuffer(1024, 0x00));
    QCoreApplication::processEvents();
    QScrollBar* bar = w.ScrollBox1->horizontalScrollBar();
    // The largest scroll position at 100 %; the viewport is then 1023 - end pixels wide.
    const int end = bar->maximum();
    ASSERT_GT(end, 0);
    if (!shown) w.hide();
    w.ScrollBox1->SetHorzPosition(end);
    w.N8001->trigger();
    // 8 * end lies past the old range, so this value can only be held if the range was widened to
    // the new width first.
    EXPECT_EQ(w.ScrollBox1->HorzPosition(), 8 * end);
    // The range is the content width less the viewport: 8 * 1023 - (1023 - end).
    EXPECT_EQ(bar->maximum(), 8 * 1023 - (1023 - end));
    w.ToolButton6->click();
    EXPECT_EQ(w.ScrollBox1->HorzPosition(), 4 * end);
    w.N1001->trigger();
    EXPECT_EQ(w.ScrollBox1->HorzPosition(), end);
    // Back at 100 %, the range shrinks to what it was.
    EXPECT_EQ(bar->maximum(), end);
  }
}

TEST(ZoomCommands, CursorsStayOnTheirSamples) {
  FormFixture f;
  TSDIAppForm& w = *f.form;
  f.ShowCapture(SampleBuffer(1024, 0x00));
  w.ToolButton9->click();  // on, never placed
  w.ToolButton8->click();
  testing::ClickAt(f, 25);
  const int height = w.PaintBox1->height();
  // The X cursor placed at 25 scales with each zoom: 100 at 400 %, 200 at 800 %, 100 at 400 %, and
  // 25 at 100 %.
  const std::pair<Command, int> steps[] = {
      {Command::Menu400, 100}, {Command::ZoomIn, 200}, {Command::ZoomOut, 100}, {Command::Menu100, 25}};
  for (const auto& [command, x] : steps) {
    Perform(w, command);
    EXPECT_EQ(w.XCursorPos, x);
    // The cursor line runs the full height of the paint box at the new x.
    EXPECT_EQ(w.XCursorLine, (TraceSegment{x, 0, x, height}));
    // The cursor is painted red in not-xor mode over the cream background.
    EXPECT_EQ(f.Pixel(x, 60), testing::NotXor(clCream, clRed));  // the repaint draws it there
    // The Y cursor is switched on but never placed, and the Z cursor is unused; both keep -1, so
    // zooming does not rescale an unplaced cursor.
    EXPECT_EQ(w.YCursorPos, -1);
    EXPECT_EQ(w.YCursorLine, (TraceSegment{-1, -1, -1, -1}));
    EXPECT_EQ(w.ZCursorPos, -1);
    EXPECT_EQ(w.ZCursorLine, (TraceSegment{-1, -1, -1, -1}));
  }
  // Placed at 400 %, a drag writes times of the samples under it.
  w.N4001->trigger();
  w.ToolButton9->click();
  w.ToolButton9->click();
  // At 400 %, x 401 lies in sample 100, which starts at x 400; at 100 % that becomes 400 / 4 =
  // 100.
  testing::ClickAt(f, 401);
  EXPECT_EQ(w.YCursorPos, 400);
  EXPECT_EQ(f.Panel(3), "Y:50.0 us");
  w.N1001->trigger();
  EXPECT_EQ(w.YCursorPos, 100);
}

TEST(Scrolling, WheelOverTheDiagramScrollsTheView) {
  FormFixture f;
  TSDIAppForm& w = *f.form;
  // Leaves any maximized state so the resize takes effect and both scroll bars get a range.
  w.setWindowState(Qt::WindowNoState);
  w.resize(700, 450);
  f.ShowCapture(SampleBuffer(5000, 0x00));
  QCoreApplication::processEvents();
  ASSERT_GT(w.ScrollBox1->verticalScrollBar()->maximum(), 0);
  struct Case {
    const char* what;
    QPoint angle;
    Qt::KeyboardModifiers modifiers;
    bool horizontal;
  } cases[] = {{"wheel down", {0, -120}, Qt::NoModifier, false},
               {"shift and wheel down", {0, -120}, Qt::ShiftModifier, true},
               {"horizontal wheel", {-120, 0}, Qt::NoModifier, true}};
  // A plain wheel scrolls vertically; Shift with the wheel, or a horizontal wheel, scrolls
  // horizontally. The opposite angle must return both positions to 0.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    w.ScrollBox1->SetHorzPosition(0);
    w.ScrollBox1->SetVertPosition(0);
    testing::WheelOverDiagram(f, c.angle, c.modifiers);
    EXPECT_EQ(w.ScrollBox1->HorzPosition() > 0, c.horizontal);
    EXPECT_EQ(w.ScrollBox1->VertPosition() > 0, !c.horizontal);
    // And back.
    testing::WheelOverDiagram(f, -c.angle, c.modifiers);
    EXPECT_EQ(w.ScrollBox1->HorzPosition(), 0);
    EXPECT_EQ(w.ScrollBox1->VertPosition(), 0);
  }
}

}  // namespace
}  // namespace kvx
