#include "platform/color_panel.h"

#include <QKeyEvent>
#include <QPainter>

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

// The keyboard focus shows as a dotted frame inside the swatch, black or white, whichever
// stands out against its colour.
void ColorPanel::paintEvent(QPaintEvent* event) {
  QFrame::paintEvent(event);
  if (!hasFocus()) return;
  const int luminance = (299 * RedOf(color_) + 587 * GreenOf(color_) + 114 * BlueOf(color_)) / 1000;
  QPainter painter(this);
  painter.setPen(QPen(luminance > 127 ? Qt::black : Qt::white, 1, Qt::DotLine));
  painter.drawRect(contentsRect().adjusted(2, 2, -3, -3));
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
