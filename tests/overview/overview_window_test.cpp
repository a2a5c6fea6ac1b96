// The "Overview" window in the real main window: how it opens, what it shows of the capture,
// how it follows the main view, and how a click in it moves the main view.
#include <gtest/gtest.h>

#include <QAction>
#include <QContextMenuEvent>
#include <QDialog>
#include <QMenu>
#include <QScrollBar>
#include <QtTest/qtestspontaneevent.h>

#include "app/additions.h"
#include "app/form_view.h"
#include "dialogs/preferences.h"
#include "overview/overview_window.h"
#include "platform/scroll_box.h"
#include "support/window_actions.h"
#include "view/diagram_geometry.h"
#include "view/label_column_menu.h"

namespace kvx {
namespace {

using testing::FormFixture;

struct Overview {
  Overview() : additions(new WindowAdditions(*f.form)) {}

  TSDIAppForm& w() { return *f.form; }
  OverviewWindow* Window() { return f.form->findChild<OverviewWindow*>(); }
  QAction* Item() {
    for (QAction* a : additions->Menu().Menu()->actions())
      if (a->text() == "Overview") return a;
    return nullptr;
  }
  void Install(const SampleBuffer& samples) {
    f.form->SampleBuffer = samples;
    f.form->BuildTraces();
    f.form->InstallCapture();
    f.form->PaintBox1->Repaint();
  }
  // Opens the window and sizes it so that its picture of the capture is `diagram` big, between
  // the names and the time axis; returns it.
  OverviewWindow& Open(QSize diagram = QSize(400, 160)) {
    Item()->trigger();
    OverviewWindow& o = *Window();
    o.resize(diagram + o.size() - o.DiagramArea().size());
    QCoreApplication::processEvents();
    EXPECT_EQ(o.DiagramArea().size(), diagram);
    return o;
  }
  QRect Area() { return Window()->DiagramArea(); }
  // Where diagram point (x, y) lies in the window.
  QPoint InWindow(int x, int y) { return Area().topLeft() + QPoint(x, y); }
  // The picture of the diagram alone.
  QImage Diagram() { return Window()->grab().toImage().copy(Area()); }
  TColor At(int x, int y) { return FromPixel(Diagram().pixel(x, y)); }
  // A pixel of row k between its separator and its high level: background unless something
  // covers it (the frame, a cursor, a bar).
  int Clear(int k) { return OverviewRows{Area().height()}.Top(k) + 2; }

  FormFixture f;
  WindowAdditions* additions;
};

// Right click beside the labels, then a click on the item, as the user opens it.
void OpenFromTheMenu(Overview& o) {
  QWidget* column = o.w().ScrollBox2;
  const QPoint at(10, column->height() - 4);
  QContextMenuEvent event(QContextMenuEvent::Mouse, at, column->mapToGlobal(at));
  QSpontaneKeyEvent::setSpontaneous(&event);
  qApp->notify(column, &event);
  QMenu* menu = o.additions->Menu().Menu();
  ASSERT_TRUE(menu->isVisible());
  QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier,
                    menu->actionGeometry(o.Item()).center());
}

TEST(OverviewWindow, OpensFromTheLabelColumnMenuAndItsShortcutAndOpensOnce) {
  Overview o;
  ASSERT_NE(o.Item(), nullptr);
  EXPECT_EQ(o.Item()->shortcut(), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_V));
  EXPECT_FALSE(o.Window()->isVisible());

  OpenFromTheMenu(o);
  OverviewWindow* window = o.Window();
  EXPECT_TRUE(window->isVisible());
  EXPECT_TRUE(window->isWindow());
  EXPECT_EQ(window->windowTitle(), "Overview - Untitled.kvx");
  EXPECT_EQ(window->parentWidget(), o.f.form.get()) << "belongs to the main window";

  window->resize(300, 120);
  EXPECT_EQ(window->size(), QSize(300, 120)) << "resizable";
  window->close();
  EXPECT_FALSE(window->isVisible());
  o.w().activateWindow();
  QTest::keyClick(o.w().PaintBox1, Qt::Key_V, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_TRUE(window->isVisible());
  OpenFromTheMenu(o);
  EXPECT_EQ(o.w().findChildren<OverviewWindow*>().size(), 1) << "opening again raises it";
  EXPECT_TRUE(window->isVisible());
  QTest::keyClick(window, Qt::Key_Escape);
  EXPECT_FALSE(window->isVisible());
}

TEST(OverviewWindow, ShowsEveryChannelScaledToItsWidth) {
  Overview o;
  // Channel 1 low in the first half and toggling in the second, channel 2 always high,
  // channel 8 high in the last quarter only. The main view shows all of it.
  SampleBuffer samples(600, 0x40);
  for (std::size_t i = 300; i < 600; ++i) samples[i] |= (i % 2) ? 0x80 : 0x00;
  for (std::size_t i = 450; i < 600; ++i) samples[i] |= 0x01;
  o.Install(samples);
  ASSERT_GT(o.w().ScrollBox1->viewport()->width(), 600);
  for (const int width : {200, 300}) {  // two samples or more to a column
    SCOPED_TRACE(width);
    o.Open(QSize(width, 160));
    const OverviewRows rows{o.Area().height()};
    const auto column = [&](double share) { return static_cast<int>(share * width); };
    EXPECT_EQ(o.At(column(0.4), rows.LowY(0)), clBlack);
    EXPECT_EQ(o.At(column(0.4), rows.HighY(0)), clCream);
    for (int y = rows.HighY(0); y <= rows.LowY(0); ++y)
      EXPECT_EQ(o.At(column(0.6), y), clBlack) << "both levels: a bar at " << y;
    EXPECT_EQ(o.At(column(0.6), rows.HighY(1)), clBlack);
    EXPECT_EQ(o.At(column(0.6), rows.LowY(1)), clCream);
    EXPECT_EQ(o.At(column(0.74), rows.LowY(7)), clBlack);
    EXPECT_EQ(o.At(column(0.76), rows.HighY(7)), clBlack);
    // The level of channel 8 changes at three quarters: an edge across the row there.
    for (int y = rows.HighY(7); y <= rows.LowY(7); ++y)
      EXPECT_EQ(o.At(column(0.75), y), clBlack) << y;
  }
}

// Whether any pixel of `r` in the window's picture differs from the window's background: some
// text or tick is drawn there.
bool Drawn(const QImage& picture, const QRect& r, QRgb background) {
  for (int y = r.top(); y <= r.bottom(); ++y)
    for (int x = r.left(); x <= r.right(); ++x)
      if (picture.pixel(x, y) != background) return true;
  return false;
}

TEST(OverviewWindow, NamesTheRowsAtTheLeftAndTellsTimesAlongTheBottom) {
  Overview o;
  o.Install(SampleBuffer(32768, 0x00));  // 2MHz: 16.384 ms
  OverviewWindow& window = o.Open(QSize(512, 160));
  const QImage picture = window.grab().toImage();
  const QRgb background = window.palette().color(QPalette::Window).rgb();
  const QRect area = o.Area();
  ASSERT_GT(area.left(), 0) << "room for the names";
  ASSERT_LT(area.bottom(), window.height() - 1) << "room for the axis";

  // A name beside each row, within the row's height, and nothing beside the separators.
  const OverviewRows rows{area.height()};
  for (int k = 0; k < kChannelCount; ++k) {
    SCOPED_TRACE(k);
    EXPECT_TRUE(Drawn(picture, QRect(0, rows.Top(k) + 1, area.left(), rows.Top(k + 1) - rows.Top(k) - 2), background));
    EXPECT_FALSE(Drawn(picture, QRect(0, rows.Top(k), area.left(), 1), background));
  }

  // Ticks at the columns of round times, each with its time under it.
  const std::vector<AxisTick> ticks = OverviewAxisTicks(
      OverviewScale(32768, area.width()), 0, window.fontMetrics());
  ASSERT_GE(ticks.size(), 4u);
  EXPECT_EQ(ticks.front().Text, "0.0 us");
  EXPECT_EQ(ticks[1].Text.substr(ticks[1].Text.size() - 3), " ms");
  const int axisTop = area.bottom() + 1;
  for (const AxisTick& tick : ticks) {
    SCOPED_TRACE(tick.Text);
    const int x = area.left() + tick.X;
    EXPECT_NE(picture.pixel(x, axisTop), background) << "the tick";
    EXPECT_EQ(picture.pixel(x + 3, axisTop), background) << "a thin one";
    EXPECT_TRUE(Drawn(picture, QRect(x - 2, axisTop + 5, 5, window.height() - axisTop - 5), background));
  }
  // Between two ticks the axis is clear at its top.
  const int between = area.left() + (ticks[1].X + ticks[2].X) / 2;
  EXPECT_EQ(picture.pixel(between, axisTop), background);
}

// The columns of the frame, from the window's own picture: where the frame's outline crosses a
// clear stretch of row 1.
std::pair<int, int> FrameEdges(Overview& o) {
  const QImage picture = o.Diagram();
  const int y = o.Clear(0);
  int left = -1, right = -1;
  for (int x = 0; x < picture.width(); ++x) {
    if (FromPixel(picture.pixel(x, y)) != o.w().LinesColor) continue;
    if (left < 0) left = x;
    right = x;
  }
  return {left, right};
}

TEST(OverviewWindow, FramesWhatTheMainViewShowsAndFollowsIt) {
  Overview o;
  o.Install(SampleBuffer(32768, 0xFF));
  o.Open(QSize(512, 160));  // 64 samples to a column
  const auto expected = [&] {
    const int left = o.w().ScrollBox1->HorzPosition();
    const int width = o.w().ScrollBox1->viewport()->width();
    const int zoom = o.w().ZoomFactor;
    return std::pair<int, int>{left / zoom / 64, ((left + width - 1) / zoom) / 64};
  };
  EXPECT_EQ(FrameEdges(o), expected());
  // The traces show as they are in the frame, faded into the background outside it.
  const int high = OverviewRows{160}.HighY(3);
  EXPECT_EQ(o.At((FrameEdges(o).first + FrameEdges(o).second) / 2, high), clBlack);
  const TColor faded = o.At(FrameEdges(o).second + 2, high);
  EXPECT_NE(faded, clBlack);
  EXPECT_NE(faded, clCream);
  EXPECT_EQ(o.At(FrameEdges(o).second + 2, o.Clear(0)), clCream);

  o.w().ScrollBox1->SetHorzPosition(20000);
  QCoreApplication::processEvents();
  EXPECT_EQ(FrameEdges(o), expected()) << "scrolled";
  EXPECT_GT(FrameEdges(o).first, 300);

  o.w().N4001->trigger();
  QCoreApplication::processEvents();
  const auto zoomed = FrameEdges(o);
  EXPECT_EQ(zoomed, expected()) << "zoomed in";

  o.w().ScrollBox1->SetHorzPosition(o.w().ScrollBox1->horizontalScrollBar()->maximum());
  QCoreApplication::processEvents();
  EXPECT_EQ(FrameEdges(o).second, 511) << "the end of the capture";
  EXPECT_EQ(o.At(0, high), faded);

  // A view of fewer samples than a column still gets a frame to be seen by.
  o.Open(QSize(256, 160));  // 128 samples to a column
  o.w().N8001->trigger();
  o.w().ScrollBox1->SetHorzPosition(8 * 1000);
  QCoreApplication::processEvents();
  ASSERT_LT(o.w().ScrollBox1->viewport()->width(), 8 * 128) << "within two columns";
  EXPECT_EQ(FrameEdges(o).second - FrameEdges(o).first, 2);
}

TEST(OverviewWindow, ShowsPlacedCursorsInTheirColoursAndFollowsThem) {
  Overview o;
  o.Install(SampleBuffer(32768, 0x00));
  OverviewWindow& window = o.Open(QSize(512, 160));
  o.w().ScrollBox1->SetHorzPosition(6400);
  QCoreApplication::processEvents();
  const int y = o.Clear(4);
  const int rowY = o.w().Layout().SeparatorY(4) + 3;  // the same kind of spot in the diagram

  const QImage before = window.grab().toImage();
  o.w().ToolButton8->click();  // X on: not placed, nothing shown
  EXPECT_EQ(window.grab().toImage(), before);
  testing::ClickAt(o.f, 6400 + 64 * 3);  // sample 6592: column 103
  o.w().ToolButton9->click();
  testing::PressAt(o.f, 6400 + 640);
  testing::DragTo(o.f, 6400 + 64 * 5);  // Y dragged to sample 6720: column 105
  testing::ReleaseAt(o.f, 6400 + 64 * 5);
  QCoreApplication::processEvents();
  EXPECT_EQ(o.At(103, y), o.f.Pixel(6400 + 64 * 3, rowY)) << "X, as the diagram shows it";
  EXPECT_EQ(o.At(105, y), o.f.Pixel(6400 + 64 * 5, rowY)) << "Y";
  EXPECT_NE(o.At(103, y), o.At(105, y));
  EXPECT_EQ(o.At(110, y), o.At(108, y)) << "where Y was pressed first there is nothing";

  o.w().ToolButton8->click();  // X off
  QCoreApplication::processEvents();
  EXPECT_NE(o.At(103, y), o.f.Pixel(6400 + 64 * 5, rowY));
  EXPECT_EQ(o.At(103, y), o.At(104, y));
}

void SetColours(Overview& o, TColor background, TColor lines) {
  o.f.ui.ModalActions.push_back([=](QDialog& d) {
    auto& preferences = static_cast<TfrmPreferences&>(d);
    preferences.BackgroundColor = background;
    preferences.LinesColor = lines;
    return int(QDialog::Accepted);
  });
  o.w().Preferences1->trigger();
  QCoreApplication::processEvents();
}

TEST(OverviewWindow, EmptyWithoutACaptureAndFollowsColoursAndNewCaptures) {
  Overview o;
  o.Open(QSize(200, 96));
  const OverviewRows rows{96};
  const QImage empty = o.Diagram();
  for (int y = 0; y < empty.height(); ++y)
    for (int x = 0; x < empty.width(); ++x) {
      const TColor c = FromPixel(empty.pixel(x, y));
      ASSERT_TRUE(c == clCream || c == SeparatorColor(clCream)) << x << "," << y;
    }

  SetColours(o, 0x203040, 0x00FF00);
  EXPECT_EQ(o.At(100, o.Clear(2)), 0x203040u);
  EXPECT_EQ(o.At(0, rows.SeparatorY(2)), SeparatorColor(0x203040));

  o.Install(SampleBuffer(1000, 0xFF));  // every channel high
  QCoreApplication::processEvents();
  EXPECT_EQ(o.At(50, rows.HighY(5)), 0x00FF00u);
  EXPECT_EQ(o.At(50, rows.LowY(5)), 0x203040u);
  o.Install(SampleBuffer(1000, 0x00));  // a new capture: every channel low
  QCoreApplication::processEvents();
  EXPECT_EQ(o.At(50, rows.HighY(5)), 0x203040u);
  EXPECT_EQ(o.At(50, rows.LowY(5)), 0x00FF00u);
}

TEST(OverviewWindow, AClickOrADragCentresThatPointInTheMainView) {
  Overview o;
  o.Install(SampleBuffer(32768, 0x00));
  OverviewWindow& window = o.Open(QSize(512, 160));  // 64 samples to a column
  const int half = o.w().ScrollBox1->width() / 2;  // the Goto buttons' middle
  struct Case {
    int zoom;
    int x;
    int diagramX;  // the middle of that column, at that zoom
  } cases[] = {{1, 256, 256 * 64 + 32}, {1, 300, 300 * 64 + 32}, {8, 100, (100 * 64 + 32) * 8}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.x);
    if (o.w().ZoomFactor != c.zoom) o.w().N8001->trigger();
    QTest::mouseClick(&window, Qt::LeftButton, Qt::NoModifier, o.InWindow(c.x, 50));
    EXPECT_EQ(o.w().ScrollBox1->HorzPosition() + half, c.diagramX);
  }
  QTest::mousePress(&window, Qt::LeftButton, Qt::NoModifier, o.InWindow(10, 50));
  QTest::mouseMove(&window, o.InWindow(200, 60));
  EXPECT_EQ(o.w().ScrollBox1->HorzPosition() + half, (200 * 64 + 32) * 8) << "dragged";
  QTest::mouseRelease(&window, Qt::LeftButton, Qt::NoModifier, o.InWindow(200, 60));

  o.w().N1001->trigger();
  QTest::mouseClick(&window, Qt::LeftButton, Qt::NoModifier, o.InWindow(2, 50));
  EXPECT_EQ(o.w().ScrollBox1->HorzPosition(), 0) << "as near as the start allows";
  QTest::mouseClick(&window, Qt::LeftButton, Qt::NoModifier, o.InWindow(511, 50));
  EXPECT_EQ(o.w().ScrollBox1->HorzPosition(),
            o.w().ScrollBox1->horizontalScrollBar()->maximum());
  const int before = o.w().ScrollBox1->HorzPosition();
  QTest::mouseClick(&window, Qt::RightButton, Qt::NoModifier, o.InWindow(100, 50));
  EXPECT_EQ(o.w().ScrollBox1->HorzPosition(), before) << "only the left button";
  EXPECT_EQ(o.w().XCursorPos, -1);
}

}  // namespace
}  // namespace kvx
