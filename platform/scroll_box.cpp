#include "platform/scroll_box.h"

#include <QScrollBar>

#include "platform/paint_box.h"

namespace kvx {

ScrollBox::ScrollBox(QWidget* parent) : QScrollArea(parent) {
  setWidgetResizable(false);
  setAlignment(Qt::AlignLeft | Qt::AlignTop);
  viewport()->setAutoFillBackground(true);
  SetColor(color_);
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
