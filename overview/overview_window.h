#pragma once
// The "Overview" window: the whole capture in the width of the window, the part the main view
// shows framed, and the placed cursors as lines in their colours; the channel names stand left
// of the rows and a time axis runs along the bottom. It follows the main window as
// it changes, and a click or a drag in it brings the point under the pointer into the middle
// of the main view. It belongs to the main window and remembers nothing between runs.
#include <QImage>
#include <QWidget>

#include "overview/overview_margins.h"
#include "overview/overview_render.h"

namespace kvx {

class FormView;

class OverviewWindow : public QWidget {
  Q_OBJECT
 public:
  explicit OverviewWindow(FormView& view);

  // Shows the window, or raises it when it is already open.
  void Open();

  // Where the picture of the capture lies in the window, between the names and the axis.
  QRect DiagramArea() const { return LayOutOverview(size(), fontMetrics()).Diagram; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  // The traces change only with the capture, the window's size and the colours; the frame and
  // the cursors are drawn over them at every paint.
  void Invalidate();
  void BringUpToDate();
  void CentreMainViewAt(double x);

  FormView& view_;
  OverviewPicture picture_;
  QImage traces_;
  bool stale_ = true;
};

}  // namespace kvx
