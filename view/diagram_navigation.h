#pragma once
// Finding one's way through a long capture with the wheel and the keyboard:
// - Ctrl + wheel over the diagram zooms a step per notch (away from the user = in) through the
//   window's own Zoom In and Zoom Out, and keeps the sample under the pointer under the pointer;
// - with the diagram focused (a click on it, or Tab), Left/Right scroll by a tenth of the view,
//   Page Up/Page Down by the whole view, Home/End to the start and the end, Up/Down by a channel
//   row, and Ctrl + "+" (or "=") and Ctrl + "-" zoom about the middle of the view;
// - dragging with the middle button pans the diagram: sideways, and up and down where the rows
//   do not all fit. The middle button is the pan's alone; the other buttons stay the cursors'.
// Nothing here moves a cursor or writes a panel; the zoom handlers write what they always write.
#include <QEvent>
#include <QObject>
#include <QPoint>
#include <cstdint>
#include <optional>

#include "view/wheel_zoom.h"

class QKeyEvent;
class QMouseEvent;
class QWheelEvent;

namespace kvx {

class TSDIAppForm;

class DiagramNavigation : public QObject {
  Q_OBJECT
 public:
  explicit DiagramNavigation(TSDIAppForm& form);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  bool WheelZoom(const QWheelEvent& event);
  bool KeyPress(const QKeyEvent& event);
  bool MiddleButtonPan(QEvent::Type type, const QMouseEvent& event);
  // Steps the zoom `steps` times (positive = in) through the zoom handlers, keeping the place
  // seen `pointerInView` pixels from the view's left edge where it is.
  void Zoom(std::int32_t steps, std::int32_t pointerInView);
  void ScrollBy(std::int32_t dx, std::int32_t dy);

  TSDIAppForm& form_;
  // What the filter watches, kept apart from the window: while the window is torn down, its
  // children still send events here after its own members are gone.
  const QObject* box_;
  const QObject* viewport_;
  const QObject* paintBox_;
  WheelNotches notches_;
  // While the middle button is down: where it went down (global) and the view's scroll
  // positions then.
  struct Pan {
    QPoint Start;
    std::int32_t Left = 0;
    std::int32_t Top = 0;
  };
  std::optional<Pan> pan_;
};

}  // namespace kvx
