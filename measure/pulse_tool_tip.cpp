/*
 * Watches the diagram's mouse events through an event filter and never consumes them. Each move
 * records the pointer and the view origin and restarts a single-shot rest timer. When the timer
 * fires, TipAt describes either a drawn annotation or the pulse under the pointer, read from a
 * PulseIndex that is built on first use and dropped with each new capture. The tip is hidden by
 * presses, leaving, the wheel, a zoom, a new capture, or a scroll that moves the view's origin.
 */
#include "measure/pulse_tool_tip.h"

#include <QEvent>
#include <QLocale>
#include <QMouseEvent>
#include <QTimer>
#include <QToolTip>

#include "app/form_view.h"
#include "measure/pointer_target.h"
#include "measure/pulse_text.h"

namespace kvx {

// Parented to the view, so it is destroyed with it. The timer is parented to this object.
PulseToolTip::PulseToolTip(FormView& view) : QObject(&view), view_(view), rest_(new QTimer(this)) {
  setObjectName(QStringLiteral("PulseToolTip"));
  rest_->setSingleShot(true);
  rest_->setInterval(kRestMilliseconds);
  connect(rest_, &QTimer::timeout, this, &PulseToolTip::ShowAtPointer);
  // The index refers to the old capture's samples. The next TipAt builds it again.
  connect(&view_, &FormView::CaptureChanged, this, [this] {
    index_.reset();
    Hide();
  });
  // What the tip describes may have moved away from under the pointer. A change of the scroll
  // range alone (a resize, a new capture's width) moves nothing under it.
  connect(&view_, &FormView::ZoomApplied, this, &PulseToolTip::Hide);
  // Compares the origin now with the one at the last move. Only a scroll that shifted what lies
  // under the pointer hides the tip.
  connect(&view_, &FormView::ViewScrolled, this, [this] {
    if (ViewOrigin() != viewAtPointer_) Hide();
  });
  view_.Diagram().installEventFilter(this);
}

// Annotations take precedence over pulses. Otherwise the point must fall in a channel row and on a
// sample of the capture.
std::optional<PulseToolTip::Tip> PulseToolTip::TipAt(QPoint point) {
  // Over decoded annotations drawn on the diagram, the tip tells of them.
  if (const std::optional<FormView::DiagramTip> drawn = view_.DiagramTipAt(point))
    return Tip{drawn->Text, drawn->Area};
  const ShownCapture& capture = view_.Capture();
  const std::int32_t zoom = view_.Zoom();
  const RowLayout layout = view_.Layout();
  const std::optional<PointerTarget> target = PointerTargetAt(
      layout, zoom, static_cast<std::int64_t>(capture.Samples->size()), point.x(), point.y());
  if (!target) return std::nullopt;
  // Built from the capture's shared samples in one pass, then reused for every later tip until the
  // capture changes.
  if (!index_) index_.emplace(capture.Samples);
  const std::optional<Pulse> pulse = index_->PulseAt(target->Channel, target->Sample);
  if (!pulse) return std::nullopt;

  const std::string text = PulseText(target->Channel, *pulse, capture.Settings.FrequencyIndex,
                                     QLocale().decimalPoint().toStdString());
  const std::int32_t top = layout.SeparatorY(target->Channel);
  const std::int32_t bottom = layout.SeparatorY(target->Channel + 1);
  // Both corners are inclusive, so the area spans pixels Start*zoom to End*zoom-1. For example,
  // zoom 4, Start 10 and End 13 give x 40..51. It stops one pixel above the next row's separator.
  const QRect area(QPoint(static_cast<int>(pulse->Start * zoom), top),
                   QPoint(static_cast<int>(pulse->End * zoom) - 1, bottom - 1));
  return Tip{QString::fromStdString(text), area};
}

void PulseToolTip::ShowAtPointer() {
  QWidget& box = view_.Diagram();
  // Uses the last recorded move, not the current pointer position.
  const std::optional<Tip> tip = TipAt(pointer_);
  if (!tip) {
    Hide();
    return;
  }
  // Given a widget and a rectangle, QToolTip hides the text once the pointer leaves that
  // rectangle.
  QToolTip::showText(box.mapToGlobal(pointer_), tip->Text, &box, tip->Pulse);
}

QPoint PulseToolTip::ViewOrigin() const { return QPoint(view_.ViewLeft(), view_.ViewTop()); }

// Stopping the timer keeps a pending rest from bringing the tip back after it is hidden.
void PulseToolTip::Hide() {
  rest_->stop();
  QToolTip::hideText();
}

bool PulseToolTip::eventFilter(QObject* watched, QEvent* event) {
  switch (event->type()) {
    case QEvent::MouseMove: {
      const auto& move = static_cast<const QMouseEvent&>(*event);
      // A paint-box point, stored together with the origin so that later scrolls can be compared.
      pointer_ = move.position().toPoint();
      viewAtPointer_ = ViewOrigin();
      // While a button is held a cursor is being dragged: no tip over it.
      if (move.buttons() != Qt::NoButton)
        Hide();
      else
        rest_->start();
      break;
    }
    case QEvent::MouseButtonPress:
    case QEvent::Leave:
    case QEvent::Wheel: Hide(); break;
    default: break;
  }
  // Passing the event on keeps the diagram's own pointer handlers working.
  return QObject::eventFilter(watched, event);
}

}  // namespace kvx
