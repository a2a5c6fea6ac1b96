#pragma once
// What a user does with the mouse on the main window, as real Qt events, and the picture of
// the diagram to compare before and after.
#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QTest>
#include <QWheelEvent>
#include <QtTest/qtestspontaneevent.h>

#include "platform/paint_box.h"
#include "platform/status_bar.h"
#include "support/form_fixture.h"

namespace kvx::testing {

// Where on the paint box the mouse acts; only x matters to the window.
inline constexpr int kPointerY = 300;

inline void PressAt(FormFixture& f, int x, Qt::MouseButton button = Qt::LeftButton) {
  QTest::mousePress(f.form->PaintBox1, button, Qt::NoModifier, QPoint(x, kPointerY));
}
// A move with the pressed button still held (QTest remembers it).
inline void DragTo(FormFixture& f, int x) {
  QTest::mouseMove(f.form->PaintBox1, QPoint(x, kPointerY));
}
inline void ReleaseAt(FormFixture& f, int x, Qt::MouseButton button = Qt::LeftButton) {
  QTest::mouseRelease(f.form->PaintBox1, button, Qt::NoModifier, QPoint(x, kPointerY));
}
// Press and release on the spot: places the active cursor.
inline void ClickAt(FormFixture& f, int x) {
  PressAt(f, x);
  ReleaseAt(f, x);
}
// A move with no button held, as the window system delivers it (the paint box tracks the mouse).
inline void HoverAt(FormFixture& f, int x) {
  QMouseEvent move(QEvent::MouseMove, QPointF(x, kPointerY),
                   f.form->PaintBox1->mapToGlobal(QPointF(x, kPointerY)), Qt::NoButton,
                   Qt::NoButton, Qt::NoModifier);
  QSpontaneKeyEvent::setSpontaneous(&move);
  qApp->notify(f.form->PaintBox1, &move);
}
inline void ClickStatusBar(FormFixture& f, int x) {
  QTest::mouseClick(f.form->StatusBar, Qt::LeftButton, Qt::NoModifier, QPoint(x, 10));
}
// A wheel turned over the paint box, delivered as the window system delivers it, so that it
// travels up to whoever takes it. `at` is a point of the paint box.
inline void WheelOverDiagramAt(FormFixture& f, QPointF at, QPoint angleDelta,
                               Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
  QWheelEvent wheel(at, f.form->PaintBox1->mapToGlobal(at), QPoint(), angleDelta, Qt::NoButton,
                    modifiers, Qt::NoScrollPhase, false);
  QSpontaneKeyEvent::setSpontaneous(&wheel);
  qApp->notify(f.form->PaintBox1, &wheel);
}
inline void WheelOverDiagram(FormFixture& f, QPoint angleDelta,
                             Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
  WheelOverDiagramAt(f, QPointF(20, 20), angleDelta, modifiers);
}

// The pixels of the visible part of the diagram, as they are now.
inline QImage Picture(const FormFixture& f) { return f.form->PaintBox1->VisibleImage().copy(); }

inline QStringList Panels(const FormFixture& f) {
  QStringList texts;
  for (int i = 0; i < f.form->StatusBar->PanelCount(); ++i) texts << f.Panel(i);
  return texts;
}

// What a pixel shows after the not-xor pen has drawn over it once.
constexpr TColor NotXor(TColor old, TColor pen) { return ~(old ^ pen) & 0xFFFFFFu; }

}  // namespace kvx::testing
