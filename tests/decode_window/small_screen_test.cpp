// The Decode window on the smallest screen Korvex runs on, 800 x 600: it opens within the
// screen, and every control of it can be reached.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>
#include <QScreen>

#include "decode_window/decode_fixture.h"

namespace kvx::decode {
namespace {

TEST(DecodeWindowOnASmallScreen, OpensWithinTheScreenWithEveryControlInReach) {
  const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
  // Every later check measures against an 800 x 600 available area, so the test stops on any other
  // screen rather than report misleading failures.
  ASSERT_EQ(screen.size(), QSize(800, 600)) << "needs the smallest screen";
  DecodeFixture d;
  DecodeWindow* w = d.OpenByShortcut();
  ASSERT_NE(w, nullptr);
  // frameGeometry includes the title bar and borders, so the whole decorated window must fit the
  // available area; the message prints it as width x height + x + y.
  EXPECT_TRUE(screen.contains(w->frameGeometry()))
      << w->frameGeometry().width() << "x" << w->frameGeometry().height() << "+"
      << w->frameGeometry().x() << "+" << w->frameGeometry().y();
  for (const char* name : {"DecoderFilter", "DecoderList", "DecoderEntries", "RemoveButton",
                           "CancelDecoderButton", "StackedDecoder", "RunButton", "AddButton",
                           "ClassFilter", "SaveCsvButton", "SearchField", "SearchPrevious",
                           "SearchNext", "ResultsTable"}) {
    const auto* control = w->findChild<QWidget*>(QLatin1String(name));
    ASSERT_NE(control, nullptr) << name;
    EXPECT_TRUE(control->isVisibleTo(w)) << name;
    // Mapping the control's top-left corner to global coordinates and keeping its size gives its
    // screen rectangle, which must lie inside both the screen and the window.
    const QRect area(control->mapToGlobal(QPoint(0, 0)), control->size());
    EXPECT_TRUE(screen.contains(area) && w->geometry().contains(area))
        << name << " at " << area.x() << "," << area.y() << " " << area.width() << "x"
        << area.height();
    // A control squeezed below the height of its minimum size hint counts as out of reach even
    // when it is inside the screen.
    EXPECT_GE(area.height(), control->minimumSizeHint().height()) << name;
  }
  // Four line heights of the window's font, so the results table shows a few rows and not just its
  // header.
  EXPECT_GE(d.Child<QWidget>(w, "ResultsTable")->height(), 4 * w->fontMetrics().height())
      << "room for a few rows";
}

}  // namespace
}  // namespace kvx::decode
