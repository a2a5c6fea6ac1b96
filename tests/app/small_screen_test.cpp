// Korvex started on a screen smaller than 800 x 600, with the real message box: it says so in
// the lines the program wrote, and ends.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QScreen>
#include <QTimer>

#include "app/sdimain.h"
#include "platform/qt_ui_services.h"

namespace kvx {
namespace {

// What the poll saw of the box; shown starts false and wrapped starts true, so a box that is never
// seen fails the checks.
struct BoxSeen {
  bool shown = false;
  QString text;
  bool wrapped = true;
  int labelWidth = 0;
  int labelHeight = 0;
  QRect frame;
  QFontMetrics metrics{QFont()};
};

// The box opens while the form is being constructed, so a timer started beforehand finds it as the
// active modal widget every 20 ms, records its label and accepts it to let construction finish.
TEST(SmallScreen, TheScreenCheckBoxShowsItsLinesAsWritten) {
  ASSERT_LT(QGuiApplication::primaryScreen()->size().width(), 800) << "needs a small screen";
  BoxSeen seen;
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (box == nullptr) return;
    // qt_msgbox_label is the object name of the text label inside QMessageBox.
    const auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
    if (label != nullptr) {
      seen = {true,          label->text(),   label->wordWrap(), label->contentsRect().width(),
              label->height(), box->frameGeometry(), label->fontMetrics()};
    }
    box->accept();
  });
  poll.start(20);
  QtUiServices ui;
  const TSDIAppForm form(ui);
  poll.stop();

  ASSERT_TRUE(seen.shown);
  const QStringList lines = seen.text.split(QLatin1Char('\n'));
  ASSERT_EQ(lines, (QStringList{"Required screen resolution is minimum 800*600",
                                "Change resolution and run Korvex again."}));
  EXPECT_FALSE(seen.wrapped);
  // Each line must fit the label's width unwrapped; the label must stay below three line spacings,
  // and the frame must stay on the screen.
  for (const QString& line : lines)
    EXPECT_LE(seen.metrics.horizontalAdvance(line), seen.labelWidth) << line.toStdString();
  EXPECT_LT(seen.labelHeight, 3 * seen.metrics.lineSpacing());  // two lines, no third
  EXPECT_TRUE(QGuiApplication::primaryScreen()->geometry().contains(seen.frame));
}

}  // namespace
}  // namespace kvx
