// What the additions stand on: the window's change signals, the read-only view of the window,
// and the label column's context menu.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QAction>
#include <QContextMenuEvent>
#include <QDialog>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QToolTip>
#include <QWindow>
#include <QtTest/qtestspontaneevent.h>

#include "app/additions.h"
#include "app/form_window_view.h"
#include "cursors/cursor_controls.h"
#include "platform/buttons.h"
#include "platform/canvas.h"
#include "platform/scroll_box.h"
#include "support/hand_made_capture.h"
#include "support/window_actions.h"
#include "view/label_column_menu.h"

namespace kvx {
namespace {

using testing::ClickAt;
using testing::FormFixture;

SampleBuffer Alternating(std::size_t count) {
  SampleBuffer samples(count);
  for (std::size_t i = 0; i < count; ++i) samples[i] = (i % 2) ? 0xFF : 0x00;
  return samples;
}

void Install(FormFixture& f, const SampleBuffer& samples) {
  f.form->SampleBuffer = samples;
  f.form->BuildTraces();
  f.form->InstallCapture();
  f.form->PaintBox1->Repaint();
}

// The window's five change signals, or the same five as a view relays them.
template <typename Source>
struct Spies {
  explicit Spies(Source& w)
      : installed(&w, &Source::CaptureInstalled),
        zoomed(&w, &Source::ZoomApplied),
        scrolled(&w, &Source::ViewScrolled),
        cursors(&w, &Source::CursorsMoved),
        colors(&w, &Source::ColorsChanged) {}
  void Clear() {
    for (QSignalSpy* s : {&installed, &zoomed, &scrolled, &cursors, &colors}) s->clear();
  }
  std::vector<qsizetype> Counts() const {
    return {installed.count(), zoomed.count(), scrolled.count(), cursors.count(), colors.count()};
  }
  QSignalSpy installed, zoomed, scrolled, cursors, colors;
};

TEST(WindowSignals, EachChangeIsAnnouncedWhereItHappensAndTheViewRelaysIt) {
  FormFixture f;
  Spies<TSDIAppForm> spies(*f.form);
  FormWindowView view(*f.form);
  Spies<FormView> relayed(view);
  const auto clear = [&] {
    spies.Clear();
    relayed.Clear();
  };

  Install(f, Alternating(4096));
  EXPECT_EQ(spies.installed.count(), 1);
  EXPECT_EQ(relayed.Counts(), spies.Counts());

  clear();
  f.form->ToolButton4->click();  // zoom in
  EXPECT_EQ(spies.zoomed.count(), 1);
  f.form->N8001->trigger();
  f.form->ToolButton4->click();  // at 800 % zooming in does nothing
  EXPECT_EQ(spies.zoomed.count(), 2);
  EXPECT_EQ(relayed.Counts(), spies.Counts());

  clear();
  f.form->ScrollBox1->SetHorzPosition(300);
  EXPECT_GE(spies.scrolled.count(), 1);
  clear();
  f.form->resize(f.form->width() - 100, f.form->height());
  QApplication::processEvents();
  EXPECT_GE(spies.scrolled.count(), 1) << "the visible part changed size";
  EXPECT_EQ(relayed.Counts(), spies.Counts());

  clear();
  f.form->ToolButton8->click();  // X on: nothing is placed yet
  EXPECT_EQ(spies.cursors.count(), 0);
  ClickAt(f, 40);
  EXPECT_EQ(spies.cursors.count(), 1);
  f.form->ToolButton8->click();  // X off clears it
  EXPECT_EQ(spies.cursors.count(), 2);
  EXPECT_EQ(relayed.Counts(), spies.Counts());

  f.ui.ModalActions.push_back([](QDialog&) { return int(QDialog::Rejected); });
  f.form->Preferences1->trigger();
  EXPECT_EQ(spies.colors.count(), 0);
  f.ui.ModalActions.push_back([](QDialog&) { return int(QDialog::Accepted); });
  f.form->Preferences1->trigger();
  EXPECT_EQ(spies.colors.count(), 1);
  EXPECT_EQ(relayed.Counts(), spies.Counts());
}

TEST(FormView, ShowsTheInstalledCaptureNotTheBufferBeingFilled) {
  FormFixture f;
  FormWindowView view(*f.form);
  EXPECT_TRUE(view.Capture().Samples->empty());

  const SampleBuffer first = Alternating(2048);
  f.form->ActiveSettings.FrequencyIndex = 2;
  Install(f, first);
  EXPECT_EQ(*view.Capture().Samples, first);
  EXPECT_EQ(view.Capture().Settings.FrequencyIndex, 2);

  // An acquisition fills the buffer and commits new settings before its capture is installed.
  const std::shared_ptr<const SampleBuffer> kept = view.Capture().Samples;
  f.form->SampleBuffer.assign(100, 0x55);
  f.form->ActiveSettings.FrequencyIndex = 0;
  EXPECT_EQ(*view.Capture().Samples, first);
  EXPECT_EQ(view.Capture().Settings.FrequencyIndex, 2);

  QSignalSpy changed(&view, &FormView::CaptureChanged);
  Install(f, SampleBuffer(10, 0x01));
  EXPECT_EQ(changed.count(), 1);
  EXPECT_EQ(*view.Capture().Samples, SampleBuffer(10, 0x01));
  EXPECT_EQ(*kept, first) << "a holder keeps the capture it took";

  // A capture without samples builds no traces: the diagram, and the view, keep the one before.
  f.form->ActiveSettings.FrequencyIndex = 3;
  Install(f, SampleBuffer{});
  EXPECT_EQ(changed.count(), 1);
  EXPECT_EQ(*view.Capture().Samples, SampleBuffer(10, 0x01));
  EXPECT_EQ(view.Capture().Settings.FrequencyIndex, 0);
}

TEST(FormView, ReportsTheViewAndTheCursorsAsShown) {
  FormFixture f;
  FormWindowView view(*f.form);
  Install(f, Alternating(8192));
  f.form->N2001->trigger();
  EXPECT_EQ(view.Zoom(), 2);
  EXPECT_EQ(view.DiagramWidth(), 2 * 8191);
  f.form->ScrollBox1->SetHorzPosition(1000);
  QApplication::processEvents();  // the scrolled view is painted before the next click
  EXPECT_EQ(view.ViewLeft(), 1000);
  EXPECT_EQ(view.ViewWidth(), f.form->ScrollBox1->viewport()->width());

  f.form->ToolButton9->click();  // Y on, placed
  ClickAt(f, 1000 + 61);
  f.form->ToolButton8->click();  // X on, not placed
  const std::vector<CursorMark> marks = view.PlacedCursors();
  ASSERT_EQ(marks.size(), 1u);
  EXPECT_EQ(marks[0].Id, CursorId::Y);
  EXPECT_EQ(marks[0].X, 1060);
  // The colour a mark reports is the one the diagram shows, between the channel rows.
  const int y = f.form->Layout().SeparatorY(1) + 3;
  EXPECT_EQ(marks[0].Color, f.Pixel(1060, y));
}

TEST(FormView, CentreOnScrollsAsGotoDoes) {
  FormFixture f;
  FormWindowView view(*f.form);
  Install(f, Alternating(32768));
  f.form->ToolButton8->click();
  for (const int x : {5000, 100, 32760}) {
    f.form->ScrollBox1->SetHorzPosition(x < 1000 ? 20000 : 0);
    f.form->XCursorPos = x;
    f.form->XCursorLine = TraceSegment{x, 0, x, f.form->PaintBox1->height()};
    f.form->ToolButton13->click();
    const int byGoto = f.form->ScrollBox1->HorzPosition();
    f.form->ScrollBox1->SetHorzPosition(x < 1000 ? 20000 : 0);
    view.CentreOn(x);
    EXPECT_EQ(f.form->ScrollBox1->HorzPosition(), byGoto) << x;
  }
  const int before = f.form->ScrollBox1->HorzPosition();
  view.CentreOn(-1);
  EXPECT_EQ(f.form->ScrollBox1->HorzPosition(), before);
}

// The one place an addition draws on the diagram: over the traces and separators, under the
// cursors; gone without a trace when the painter is cleared.
TEST(FormView, APainterDrawsOverTheTracesAndUnderTheCursors) {
  FormFixture f;
  FormWindowView view(*f.form);
  Install(f, Alternating(4096));
  f.form->ToolButton8->click();
  ClickAt(f, 40);
  const QImage before = f.form->PaintBox1->VisibleImage().copy();
  const int top = f.form->Layout().SeparatorY(0);
  const int bottom = f.form->Layout().SeparatorY(1);
  const TColor outside = f.Pixel(70, top + 5);
  constexpr TColor kFill = 0x336699;
  view.SetDiagramPainter([&](Canvas& canvas) {
    canvas.Pen.Color = 0x123456;  // the painter's pen is put back afterwards
    canvas.FillRect(Rect{20, top, 60, bottom}, kFill);
  });
  EXPECT_EQ(f.Pixel(30, top + 5), kFill);
  EXPECT_EQ(f.Pixel(30, top), kFill) << "over the separator";
  const TColor cursorPen = CursorColor(*f.form, CursorId::X);
  EXPECT_EQ(f.Pixel(40, top + 5), ~(kFill ^ cursorPen) & 0xFFFFFFu) << "the cursor stays on top";
  EXPECT_EQ(f.Pixel(70, top + 5), outside);
  EXPECT_EQ(f.form->PaintBox1->canvas().Pen.Color, f.form->LinesColor);

  view.SetDiagramPainter({});
  EXPECT_EQ(f.form->PaintBox1->VisibleImage(), before);
}

bool RightClick(QWidget* w, QPoint at) {
  QContextMenuEvent event(QContextMenuEvent::Mouse, at, w->mapToGlobal(at));
  QSpontaneKeyEvent::setSpontaneous(&event);
  qApp->notify(w, &event);
  QMenu* menu = w->window()->findChild<QMenu*>(QStringLiteral("LabelColumnMenu"));
  const bool open = menu != nullptr && menu->isVisible();
  if (menu) menu->hide();
  return open;
}

// Each item of the label column's menu opens its window from its key anywhere in the main
// window: a window named after the capture it shows, which a window manager keeps with the main
// window, and which screen readers announce as a window by that name.
TEST(WindowAdditions, EachKeyOpensAWindowNamedAfterTheCaptureAndKeptWithTheMainWindow) {
  FormFixture f;
  auto* additions = new WindowAdditions(*f.form);
  const QList<QAction*> items = additions->Menu().Menu()->actions();
  ASSERT_EQ(items.size(), 3);
  for (QAction* item : items) {
    const QString name = item->text().remove(QLatin1String("..."));
    SCOPED_TRACE(name.toStdString());
    f.form->activateWindow();
    QTest::keySequence(f.form->PaintBox1, item->shortcut());
    QWidget* window = nullptr;
    for (QWidget* w : f.form->findChildren<QWidget*>())
      if (w->isWindow() && w->isVisible() && w->windowTitle().startsWith(name)) window = w;
    ASSERT_NE(window, nullptr);
    const QString title = name + QStringLiteral(" - Untitled.kvx");
    EXPECT_EQ(window->windowTitle(), title);
    ASSERT_NE(window->windowHandle(), nullptr);
    EXPECT_EQ(window->windowHandle()->transientParent(), f.form->windowHandle());
    // X11 names the transient parent only of a dialog, which Qt's own windows are not.
    EXPECT_EQ(window->windowType(), Qt::Dialog);
    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(window);
    ASSERT_NE(a, nullptr);
    EXPECT_TRUE(a->role() == QAccessible::Window || a->role() == QAccessible::Dialog);
    EXPECT_EQ(a->text(QAccessible::Name), title);
    window->close();
  }
}

// The column beside the labels says what its menu holds and the keys, and how the mouse moves
// through the diagram; the trigger buttons keep their own tips.
TEST(WindowAdditions, TheLabelColumnsToolTipNamesTheMenuItsKeysAndTheMouse) {
  FormFixture f;
  auto* additions = new WindowAdditions(*f.form);
  const auto tipOver = [](QWidget* w, QPoint at) {
    QToolTip::hideText();
    QHelpEvent event(QEvent::ToolTip, at, w->mapToGlobal(at));
    QSpontaneKeyEvent::setSpontaneous(&event);
    qApp->notify(w, &event);
    return QToolTip::text();
  };
  const QString tip = tipOver(f.form->ChannelLabels[3], QPoint(3, 3));
  for (const QAction* item : additions->Menu().Menu()->actions())
    EXPECT_TRUE(tip.contains(item->text() + QStringLiteral(" (") +
                             item->shortcut().toString(QKeySequence::NativeText) + u')'))
        << tip.toStdString();
  EXPECT_TRUE(tip.contains(QLatin1String(kDiagramMouseText))) << tip.toStdString();
  EXPECT_EQ(tipOver(f.form->ScrollBox2, QPoint(10, f.form->ScrollBox2->height() - 4)), tip);
  EXPECT_EQ(tipOver(f.form->ChannelButtons[3], QPoint(5, 5)),
            f.form->ChannelButtons[3]->toolTip());
  QToolTip::hideText();
}

// A window follows the capture: the file opened, then the name it is saved under.
TEST(WindowAdditions, TheWindowsFollowTheCapturesName) {
  FormFixture f;
  auto* additions = new WindowAdditions(*f.form);
  QAction* overview = additions->Menu().Menu()->actions().first();
  overview->trigger();
  QWidget* window = nullptr;
  for (QWidget* w : f.form->findChildren<QWidget*>())
    if (w->isWindow() && w->isVisible()) window = w;
  ASSERT_NE(window, nullptr);
  QTemporaryDir dir;
  const QString run1 = dir.filePath(QStringLiteral("run1.kvx"));
  testing::HandMadeCapture capture;
  capture.Samples.assign(100, 0x5A);
  QFile file(run1);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  const testing::Bytes bytes = capture.File();
  file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<qint64>(bytes.size()));
  file.close();

  f.ui.FileAnswers.push_back(run1);
  f.form->FileOpen1->trigger();
  ASSERT_TRUE(f.ui.Messages.empty());
  EXPECT_EQ(window->windowTitle(), QStringLiteral("Overview - run1.kvx"));
  f.ui.FileAnswers.push_back(dir.filePath(QStringLiteral("run2")));
  f.form->FileSave1->trigger();
  EXPECT_EQ(window->windowTitle(), QStringLiteral("Overview - run2.kvx"));
  window->close();
}

TEST(LabelColumnMenu, OpensBesideTheLabelsButNotOnATriggerButton) {
  FormFixture f;
  auto* additions = new WindowAdditions(*f.form);
  int runs = 0;
  QAction* item = additions->Menu().AddItem(QStringLiteral("Something"),
                                            QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_J),
                                            [&] { ++runs; });
  EXPECT_EQ(item->shortcut(), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_J));
  EXPECT_TRUE(additions->Menu().Menu()->actions().contains(item));
  EXPECT_FALSE(f.form->menuBar()->actions().contains(item));

  EXPECT_TRUE(RightClick(f.form->ChannelLabels[2], QPoint(3, 3)));
  const QPoint belowTheRows(10, f.form->ScrollBox2->height() - 4);
  EXPECT_TRUE(RightClick(f.form->ScrollBox2, belowTheRows));
  EXPECT_FALSE(RightClick(f.form->ChannelButtons[2], QPoint(5, 5)));
  EXPECT_EQ(runs, 0);

  f.form->activateWindow();
  QTest::keyClick(f.form->PaintBox1, Qt::Key_J, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(runs, 1);
}

TEST(LabelColumnMenu, TheMenuKeyOpensItAndAccessibilityKnowsItAsAMenu) {
  FormFixture f;
  auto* additions = new WindowAdditions(*f.form);
  QMenu* menu = additions->Menu().Menu();
  f.form->activateWindow();
  f.form->ScrollBox2->setFocus();
  QContextMenuEvent event(QContextMenuEvent::Keyboard, QPoint(0, 0),
                          f.form->ScrollBox2->mapToGlobal(QPoint(0, 0)));
  qApp->notify(f.form->ScrollBox2, &event);
  ASSERT_TRUE(menu->isVisible());

  // As a screen reader meets it: a menu with a name, whose items are menu items that work.
  QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(menu);
  ASSERT_NE(accessible, nullptr);
  EXPECT_EQ(accessible->role(), QAccessible::PopupMenu);
  EXPECT_EQ(accessible->text(QAccessible::Name), QStringLiteral("Channel labels"));
  QStringList items;
  for (int i = 0; i < accessible->childCount(); ++i) {
    QAccessibleInterface* item = accessible->child(i);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->role(), QAccessible::MenuItem);
    items << item->text(QAccessible::Name);
  }
  EXPECT_EQ(items, (QStringList{QStringLiteral("Overview"), QStringLiteral("Decode..."),
                                QStringLiteral("Export...")}));
  menu->hide();
}

}  // namespace
}  // namespace kvx
