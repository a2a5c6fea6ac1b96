#include "platform/color_panel.h"

#include <QKeyEvent>
#include <QPainter>
#include <QStyleOptionFocusRect>

#include "platform/accessibility.h"

namespace kvx {

ColorPanel::ColorPanel(QWidget* parent) : QFrame(parent) {
  InstallAccessibleInterfaces();
  setFrameStyle(QFrame::Panel | QFrame::Raised);
  setAutoFillBackground(true);
  setCursor(Qt::PointingHandCursor);
  setFocusPolicy(Qt::TabFocus);
  SetColor(clBlack);
}

void ColorPanel::SetColor(TColor color) {
  color_ = color;
  QPalette palette = this->palette();
  palette.setColor(QPalette::Window, QColor(RedOf(color), GreenOf(color), BlueOf(color)));
  setPalette(palette);
  setAccessibleDescription(ColorDescription(color));
}

void ColorPanel::mousePressEvent(QMouseEvent* event) {
  QFrame::mousePressEvent(event);
  if (OnMouseDown) OnMouseDown(this);
}

void ColorPanel::keyPressEvent(QKeyEvent* event) {
  switch (event->key()) {
    case Qt::Key_Space:
    case Qt::Key_Return:
    case Qt::Key_Enter:
      // Taken here, so that Return chooses a colour rather than pressing the default button.
      event->accept();
      if (OnMouseDown) OnMouseDown(this);
      return;
    default: QFrame::keyPressEvent(event);
  }
}

void ColorPanel::paintEvent(QPaintEvent* event) {
  QFrame::paintEvent(event);
  if (!hasFocus()) return;
  QPainter painter(this);
  QStyleOptionFocusRect focus;
  focus.initFrom(this);
  focus.rect = contentsRect().adjusted(1, 1, -1, -1);
  style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, &painter, this);
}

QString ColorDescription(TColor color) {
  return QStringLiteral("#%1 (red %2, green %3, blue %4)")
      .arg(
          QColor(RedOf(color), GreenOf(color), BlueOf(color)).name(QColor::HexRgb).mid(1).toUpper())
      .arg(RedOf(color))
      .arg(GreenOf(color))
      .arg(BlueOf(color));
}

}  // namespace kvx
