#include "view/diagram_navigation.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <QWheelEvent>
#include <algorithm>
#include <cstdlib>

#include "app/sdimain.h"
#include "platform/paint_box.h"
#include "platform/scroll_box.h"

namespace kvx {
namespace {

// The keys that scroll take no Ctrl, Alt or Meta; Shift and the keypad do not matter.
constexpr Qt::KeyboardModifiers kCommandModifiers =
    Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;

}  // namespace

DiagramNavigation::DiagramNavigation(TSDIAppForm& form)
    : QObject(&form),
      form_(form),
      box_(form.ScrollBox1),
      viewport_(form.ScrollBox1->viewport()),
      paintBox_(form.PaintBox1) {
  setObjectName(QStringLiteral("DiagramNavigation"));
  // A click on the diagram gives the focus to the scroll box around it (the paint box takes
  // none), and so does Tab; its keys come here before the scroll box's own handling.
  form_.ScrollBox1->setFocusPolicy(Qt::StrongFocus);
  form_.ScrollBox1->installEventFilter(this);
  // The wheel over the diagram travels from the paint box to the viewport around it.
  form_.ScrollBox1->viewport()->installEventFilter(this);
  // The buttons reach the paint box first; the middle one is taken there before the cursors'
  // handlers see it.
  form_.PaintBox1->installEventFilter(this);
}

bool DiagramNavigation::eventFilter(QObject* watched, QEvent* event) {
  bool taken = false;
  if (watched == viewport_ && event->type() == QEvent::Wheel)
    taken = WheelZoom(static_cast<const QWheelEvent&>(*event));
  else if (watched == box_ && event->type() == QEvent::KeyPress)
    taken = KeyPress(static_cast<const QKeyEvent&>(*event));
  else if (watched == paintBox_ &&
           (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseMove ||
            event->type() == QEvent::MouseButtonRelease ||
            event->type() == QEvent::MouseButtonDblClick))
    taken = MiddleButtonPan(event->type(), static_cast<const QMouseEvent&>(*event));
  // A taken event goes no further, not even up to the widgets around the diagram.
  if (taken) event->accept();
  return taken;
}

bool DiagramNavigation::WheelZoom(const QWheelEvent& event) {
  if (!(event.modifiers() & Qt::ControlModifier)) {
    notches_.Clear();
    return false;  // the scroll box scrolls
  }
  // Taken whole, also sideways turns and turns at a zoom limit: Qt's own Ctrl + wheel would
  // scroll a page at a time.
  if (event.phase() == Qt::ScrollBegin) notches_.Clear();
  const std::int32_t steps = notches_.Add(event.angleDelta().y());
  if (steps != 0) {
    const QWidget* viewport = form_.ScrollBox1->viewport();
    Zoom(steps, viewport->mapFromGlobal(event.globalPosition()).toPoint().x());
  }
  return true;
}

void DiagramNavigation::Zoom(std::int32_t steps, std::int32_t pointerInView) {
  const std::int32_t before = form_.ZoomFactor;
  const std::int32_t inView = std::max(pointerInView, 0);
  const std::int32_t pointerX = form_.ScrollBox1->HorzPosition() + inView;
  for (std::int32_t i = 0; i < std::abs(steps); ++i) {
    if (steps > 0)
      form_.ToolButton4Click();
    else
      form_.ToolButton6Click();
  }
  // The zoom kept the left edge of the view; bring the place under the pointer back.
  if (form_.ZoomFactor != before)
    form_.ScrollBox1->SetHorzPosition(AnchoredViewLeft(pointerX, inView, before, form_.ZoomFactor));
}

void DiagramNavigation::ScrollBy(std::int32_t dx, std::int32_t dy) {
  ScrollBox& box = *form_.ScrollBox1;
  if (dx != 0) box.SetHorzPosition(box.HorzPosition() + dx);
  if (dy != 0) box.SetVertPosition(box.VertPosition() + dy);
}

bool DiagramNavigation::MiddleButtonPan(QEvent::Type type, const QMouseEvent& event) {
  const QPoint at = event.globalPosition().toPoint();
  switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
      if (event.button() != Qt::MiddleButton) return false;
      pan_ = Pan{at, form_.ScrollBox1->HorzPosition(), form_.ScrollBox1->VertPosition()};
      form_.PaintBox1->setCursor(Qt::ClosedHandCursor);
      return true;
    case QEvent::MouseButtonRelease:
      if (event.button() != Qt::MiddleButton) return false;
      pan_.reset();
      form_.PaintBox1->unsetCursor();
      return true;
    default: break;
  }
  if (pan_ && !(event.buttons() & Qt::MiddleButton)) {  // released where we did not hear it
    pan_.reset();
    form_.PaintBox1->unsetCursor();
  }
  // A move still shows the time under the pointer, as every move over the diagram does.
  if (pan_) {
    // The diagram follows the pointer, as a sheet of paper under the hand would; the scroll
    // box stops it at the ends, and up and down where all the rows fit.
    form_.ScrollBox1->SetHorzPosition(pan_->Left - (at.x() - pan_->Start.x()));
    form_.ScrollBox1->SetVertPosition(pan_->Top - (at.y() - pan_->Start.y()));
  }
  return false;
}

bool DiagramNavigation::KeyPress(const QKeyEvent& event) {
  const Qt::KeyboardModifiers modifiers = event.modifiers();
  const std::int32_t viewWidth = form_.ScrollBox1->viewport()->width();
  const std::int32_t middle = viewWidth / 2;

  if ((modifiers & kCommandModifiers) == Qt::ControlModifier) {
    switch (event.key()) {
      case Qt::Key_Plus:
      case Qt::Key_Equal: Zoom(1, middle); return true;
      case Qt::Key_Minus: Zoom(-1, middle); return true;
      default: return false;
    }
  }
  if ((modifiers & kCommandModifiers) != 0) return false;

  const std::int32_t tenth = std::max(viewWidth / 10, 1);
  QScrollBar& horizontal = *form_.ScrollBox1->horizontalScrollBar();
  switch (event.key()) {
    case Qt::Key_Left: ScrollBy(-tenth, 0); return true;
    case Qt::Key_Right: ScrollBy(tenth, 0); return true;
    case Qt::Key_PageUp: ScrollBy(-viewWidth, 0); return true;
    case Qt::Key_PageDown: ScrollBy(viewWidth, 0); return true;
    case Qt::Key_Home: horizontal.setValue(horizontal.minimum()); return true;
    case Qt::Key_End: horizontal.setValue(horizontal.maximum()); return true;
    case Qt::Key_Up: ScrollBy(0, -form_.RowPitch); return true;
    case Qt::Key_Down: ScrollBy(0, form_.RowPitch); return true;
    default: return false;
  }
}

}  // namespace kvx
