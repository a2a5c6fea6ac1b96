/*
 * Keeps a backing image of the widget's visible part and lets a Canvas draw into it in widget
 * coordinates. Synchronize is the hub: it resizes the image to the visible area and copies the
 * pixels that stay in view, paints the invalid region through PaintArea and OnPaint, then
 * schedules the painted area to be shown. paintEvent runs Synchronize and then copies the image to
 * the screen. Areas painted outside the event's region are shown by a later update.
 */
#include "platform/paint_box.h"

#include <QMouseEvent>
#include <QPainter>
#include <cstring>

#include "platform/accessibility.h"

namespace kvx {

PaintBox::PaintBox(QWidget* parent) : QWidget(parent) {
  InstallAccessibleInterfaces();
  setAttribute(Qt::WA_OpaquePaintEvent);
  setMouseTracking(true);
  // Inside PaintArea the listener stays silent, and the painted area is collected in painted_
  // instead.
  canvas_.SetDamageListener([this](const Rect& r) {
    // Drawing outside a paint shows at once, as it would on the screen.
    if (!painting_) update(QRect(r.Left, r.Top, r.Right - r.Left, r.Bottom - r.Top));
  });
}

QRect PaintBox::VisibleRect() const {
  const QWidget* frame = parentWidget();
  if (frame == nullptr) return rect();
  // This is the widget's rect cut to its parent's area, mapped into widget coordinates.
  return rect() & QRect(mapFromParent(QPoint(0, 0)), frame->size());
}

void PaintBox::AttachCanvas() {
  if (image_.isNull()) {
    canvas_.Detach();
    return;
  }
  // bytesPerLine is divided by 4 to give a stride in pixels, and the origin is the image's
  // top-left, so the canvas takes paint-box coordinates.
  canvas_.Attach(PixelSurface{
      reinterpret_cast<std::uint32_t*>(image_.bits()), image_.width(), image_.height(),
      static_cast<std::ptrdiff_t>(image_.bytesPerLine() / 4), imageRect_.left(), imageRect_.top()});
}

void PaintBox::Synchronize() {
  const QRect visible = VisibleRect();
  if (visible != imageRect_) {
    // Pixels of the area still in view stay valid: they are stored by paint-box position.
    QImage next;
    if (!visible.isEmpty()) {
      next = QImage(visible.size(), QImage::Format_RGB32);
      const QRect kept = visible & imageRect_;
      for (int y = kept.top(); y <= kept.bottom(); ++y)
        std::memcpy(
            next.scanLine(y - visible.top()) + 4 * (kept.left() - visible.left()),
            image_.constScanLine(y - imageRect_.top()) + 4 * (kept.left() - imageRect_.left()),
            static_cast<std::size_t>(4 * kept.width()));
      // Invalid parts that are still in view stay invalid, and the newly revealed area becomes
      // invalid too.
      invalid_ = (invalid_ & kept) | (QRegion(visible) - kept);
    } else {
      invalid_ = QRegion();
    }
    image_ = next;
    imageRect_ = visible;
    AttachCanvas();
  }
  if (!invalid_.isEmpty()) {
    // The whole bounding box is painted in one pass, even when the region is made of several
    // rectangles.
    const QRect area = invalid_.boundingRect() & imageRect_;
    invalid_ = QRegion();
    if (!area.isEmpty()) PaintArea(area);
  }
  // Inside paintEvent, painted_ is handled there against the event's region instead.
  if (!inPaintEvent_ && !painted_.isEmpty()) {
    update(painted_);
    painted_ = QRegion();
  }
}

void PaintBox::PaintArea(const QRect& area) {
  painting_ = true;
  // QRect's right and bottom edges are inclusive, so one is added to give the canvas its exclusive
  // edges.
  const Rect clip{area.left(), area.top(), area.right() + 1, area.bottom() + 1};
  canvas_.SetClipRect(clip);
  canvas_.FillRect(clip, BackgroundColor ? BackgroundColor() : clWhite);
  if (OnPaint) OnPaint();
  // The clip goes back to the whole image so that drawing done after the paint reaches all of it.
  canvas_.SetClipRect(
      Rect{imageRect_.left(), imageRect_.top(), imageRect_.right() + 1, imageRect_.bottom() + 1});
  painting_ = false;
  painted_ += area;
}

void PaintBox::Repaint() {
  Invalidate();
  Synchronize();
}

void PaintBox::Invalidate() {
  invalid_ = QRegion(imageRect_.isEmpty() ? VisibleRect() : imageRect_);
  update();
}

TColor PaintBox::PixelAt(int x, int y) const {
  if (!imageRect_.contains(x, y)) return BackgroundColor ? BackgroundColor() : clWhite;
  return FromPixel(image_.pixel(x - imageRect_.left(), y - imageRect_.top()));
}

void PaintBox::paintEvent(QPaintEvent* event) {
  inPaintEvent_ = true;
  Synchronize();
  inPaintEvent_ = false;
  // Anything painted beyond the area this event shows is shown by a later one.
  const QRegion beyond = painted_ - event->region();
  painted_ = QRegion();
  if (!beyond.isEmpty()) update(beyond);
  if (image_.isNull()) return;
  QPainter painter(this);
  for (const QRect& r : event->region()) {
    const QRect shown = r & imageRect_;
    if (!shown.isEmpty())
      painter.drawImage(shown.topLeft(), image_, shown.translated(-imageRect_.topLeft()));
  }
}

void PaintBox::mousePressEvent(QMouseEvent* event) {
  const QPoint p = event->position().toPoint();
  if (OnMouseDown) OnMouseDown(event->button(), event->modifiers(), p.x(), p.y());
}

void PaintBox::mouseMoveEvent(QMouseEvent* event) {
  const QPoint p = event->position().toPoint();
  if (OnMouseMove) OnMouseMove(event->modifiers(), p.x(), p.y());
}

void PaintBox::mouseReleaseEvent(QMouseEvent* event) {
  const QPoint p = event->position().toPoint();
  if (OnMouseUp) OnMouseUp(event->button(), event->modifiers(), p.x(), p.y());
}

}  // namespace kvx
