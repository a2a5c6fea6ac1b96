#include "platform/scroll_box.h"

#include <QCoreApplication>
#include <QScrollBar>
#include <QWheelEvent>
#include <cstdlib>

#include "platform/paint_box.h"

namespace kvx {

ScrollBox::ScrollBox(QWidget* parent) : QScrollArea(parent) {
  setWidgetResizable(false);
  setAlignment(Qt::AlignLeft | Qt::AlignTop);
  viewport()->setAutoFillBackground(true);
  SetColor(color_);
  for (QScrollBar* bar : {horizontalScrollBar(), verticalScrollBar()}) {
    connect(bar, &QScrollBar::valueChanged, this, &ScrollBox::ViewChanged);
    connect(bar, &QScrollBar::rangeChanged, this, &ScrollBox::ViewChanged);
  }
}

void ScrollBox::SetColor(TColor color) {
  color_ = color;
  QPalette palette = viewport()->palette();
  palette.setColor(QPalette::Window, QColor(RedOf(color), GreenOf(color), BlueOf(color)));
  viewport()->setPalette(palette);
  viewport()->update();
  if (auto* box = qobject_cast<PaintBox*>(widget())) box->Invalidate();
}

int ScrollBox::HorzPosition() const { return horizontalScrollBar()->value(); }

void ScrollBox::SetHorzPosition(int position) { horizontalScrollBar()->setValue(position); }

int ScrollBox::VertPosition() const { return verticalScrollBar()->value(); }

void ScrollBox::SetVertPosition(int position) { verticalScrollBar()->setValue(position); }

void ScrollBox::UpdateScrollRange() {
  // A scroll area recomputes its bars on a layout request as on its widget's resize.
  QEvent request(QEvent::LayoutRequest);
  QCoreApplication::sendEvent(this, &request);
}

void ScrollBox::wheelEvent(QWheelEvent* event) {
  // The diagram is much wider than high, so Shift turns the wheel sideways, as in most
  // programs; Qt's own meaning of Shift (a page at a time) would scroll vertically. With
  // nothing to scroll vertically the plain wheel goes sideways too, rather than doing nothing.
  const QPoint angle = event->angleDelta();
  const bool noVerticalRange = verticalScrollBar()->maximum() <= verticalScrollBar()->minimum();
  const bool sideways = (event->modifiers() & Qt::ShiftModifier) || noVerticalRange;
  if (!sideways || std::abs(angle.y()) <= std::abs(angle.x())) {
    QScrollArea::wheelEvent(event);
    return;
  }
  QWheelEvent turned(event->position(), event->globalPosition(), event->pixelDelta(), angle,
                     event->buttons(), event->modifiers() & ~Qt::ShiftModifier, event->phase(),
                     event->inverted(), event->source(), event->pointingDevice());
  QCoreApplication::sendEvent(horizontalScrollBar(), &turned);
  event->setAccepted(turned.isAccepted());
}

void ScrollBox::resizeEvent(QResizeEvent* event) {
  QScrollArea::resizeEvent(event);
  emit ViewChanged();
}

}  // namespace kvx

namespace kvx {

PanelBox::PanelBox(QWidget* parent) : QFrame(parent), contents_(new QWidget(this)) {
  contents_->setObjectName(QStringLiteral("Contents"));
}

void PanelBox::ScrollContentsBy(int dy) { contents_->scroll(0, dy); }

void PanelBox::resizeEvent(QResizeEvent* event) {
  QFrame::resizeEvent(event);
  contents_->setGeometry(contentsRect());
}

}  // namespace kvx
