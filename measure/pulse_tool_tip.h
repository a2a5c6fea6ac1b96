#pragma once
// Measurements under the pointer: when the pointer rests over a channel's row of the diagram,
// a tool tip tells that channel's level at the sample under the pointer, the width of the pulse
// that holds it, its period and frequency and the duty cycle. It is an ordinary tool tip, so
// screen readers announce it. It only watches the mouse: the cursors and the panels go on as
// the pointer handlers make them. Over decoded annotations drawn on the diagram it tells of
// those instead.
#include <QObject>
#include <QPoint>
#include <QRect>
#include <QString>
#include <optional>

#include "measure/pulse_index.h"

class QTimer;

namespace kvx {

class FormView;

class PulseToolTip : public QObject {
  Q_OBJECT
 public:
  // How long the pointer rests before the tool tip shows.
  static constexpr int kRestMilliseconds = 500;

  explicit PulseToolTip(FormView& view);

  struct Tip {
    QString Text;
    QRect Pulse;  // paint-box area of the pulse in its row: the tip stays while the pointer does
  };
  // The tip for a paint-box point; nullopt where there is none (between or past the rows, left
  // or right of the capture).
  std::optional<Tip> TipAt(QPoint paintBoxPoint);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void ShowAtPointer();
  void Hide();
  // The paint-box point at the view's top left corner.
  QPoint ViewOrigin() const;

  FormView& view_;
  QTimer* rest_;
  QPoint pointer_;        // paint-box point of the last move
  QPoint viewAtPointer_;  // ViewOrigin() then
  // Of the capture on screen; made when it is first needed, dropped when the capture changes.
  std::optional<PulseIndex> index_;
};

}  // namespace kvx
