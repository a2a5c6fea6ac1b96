#include "overview/overview_window.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>
#include <cmath>

#include "app/form_view.h"
#include "overview/decoded_strip.h"
#include "platform/accessibility.h"

namespace kvx {
namespace {

QColor ToQColor(TColor c, int alpha = 255) {
  return QColor(RedOf(c), GreenOf(c), BlueOf(c), alpha);
}

// A frame narrower than this would be lost among the traces of a long capture.
constexpr int kMinFrameWidth = 3;
// How much the background covers the parts of the capture outside the frame (of 255).
constexpr int kVeilAlpha = 160;

}  // namespace

OverviewWindow::OverviewWindow(FormView& view)
    : QWidget(&view.WindowParent(), Qt::Window), view_(view) {
  setObjectName(QStringLiteral("OverviewWindow"));
  view_.AttachWindow(*this, QStringLiteral("Overview"));
  setAccessibleDescription(QStringLiteral("Overview of the capture"));
  InstallAccessibleInterfaces();
  setAttribute(Qt::WA_OpaquePaintEvent);
  setCursor(Qt::PointingHandCursor);
  setMinimumSize(160, 96);
  resize(800, 224);

  connect(&view_, &FormView::CaptureChanged, this, &OverviewWindow::Invalidate);
  connect(&view_, &FormView::ColorsChanged, this, &OverviewWindow::Invalidate);
  connect(&view_, &FormView::DecodedMarksChanged, this, qOverload<>(&QWidget::update));
  for (const auto signal :
       {&FormView::ZoomApplied, &FormView::ViewScrolled, &FormView::CursorsMoved})
    connect(&view_, signal, this, qOverload<>(&QWidget::update));
}

void OverviewWindow::Open() {
  show();
  raise();
  activateWindow();
}

void OverviewWindow::Invalidate() {
  stale_ = true;
  update();
}

void OverviewWindow::BringUpToDate() {
  const QSize area = DiagramArea().size();
  if (!stale_ && traces_.size() == area) return;
  const SampleBuffer& samples = *view_.Capture().Samples;
  picture_ = BuildOverview(samples, area.width(), area.height());
  traces_ = QImage(area, QImage::Format_RGB32);
  Canvas canvas;
  canvas.Attach(PixelSurface{reinterpret_cast<std::uint32_t*>(traces_.bits()), traces_.width(),
                             traces_.height(),
                             static_cast<std::ptrdiff_t>(traces_.bytesPerLine() / 4), 0, 0});
  PaintOverview(canvas, picture_, view_.Background(), view_.Lines());
  stale_ = false;
}

void OverviewWindow::paintEvent(QPaintEvent*) {
  BringUpToDate();
  QPainter painter(this);
  const OverviewLayout layout = LayOutOverview(size(), fontMetrics());
  PaintOverviewMargins(
      painter, layout,
      OverviewAxisTicks(picture_.Scale, view_.Capture().Settings.FrequencyIndex, fontMetrics()),
      palette());
  // The frame and the cursors are drawn in the diagram's own coordinates, and only there.
  painter.setClipRect(layout.Diagram);
  painter.translate(layout.Diagram.topLeft());
  const int width = layout.Diagram.width();
  const int height = layout.Diagram.height();
  painter.drawImage(0, 0, traces_);
  PaintDecodedMarks(painter, picture_.Scale, OverviewRows{height}, view_.DecodedMarks());

  const std::optional<ColumnRange> frame =
      ViewFrame(picture_.Scale, view_.ViewLeft(), view_.ViewWidth(), view_.Zoom());
  if (frame) {
    int left = frame->Left;
    int right = frame->Right;
    if (right - left < kMinFrameWidth) {
      left =
          std::clamp((left + right - kMinFrameWidth) / 2, 0, std::max(0, width - kMinFrameWidth));
      right = left + kMinFrameWidth;
    }
    // What the main view does not show fades into the background, so that even a frame of a
    // few columns stands out from a dense capture.
    const QColor veil = ToQColor(view_.Background(), kVeilAlpha);
    painter.fillRect(QRect(0, 0, left, height), veil);
    painter.fillRect(QRect(right, 0, width - right, height), veil);
    painter.setPen(ToQColor(view_.Lines()));
    painter.drawRect(QRect(left, 0, right - left - 1, height - 1));
  }
  for (const CursorMark& mark : view_.PlacedCursors()) {
    const std::optional<std::int32_t> x = CursorColumn(picture_.Scale, mark.X, view_.Zoom());
    if (!x) continue;
    painter.setPen(ToQColor(mark.Color));
    painter.drawLine(*x, 0, *x, height - 1);
  }
}

void OverviewWindow::CentreMainViewAt(double windowX) {
  const QRect area = DiagramArea();
  const OverviewScale scale(static_cast<std::int64_t>(view_.Capture().Samples->size()),
                            area.width());
  if (scale.Samples() == 0) return;
  // Over the names, or past the end, the pointer still means the nearest column.
  const double x = std::clamp(std::floor(windowX) - area.left(), 0.0, area.width() - 1.0) + 0.5;
  view_.CentreOn(DiagramXAt(scale, x, view_.Zoom()));
}

// The middle of the pixel column under the pointer.
void OverviewWindow::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) CentreMainViewAt(event->position().x());
}

void OverviewWindow::mouseMoveEvent(QMouseEvent* event) {
  if (event->buttons() & Qt::LeftButton) CentreMainViewAt(event->position().x());
}

void OverviewWindow::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape) {
    close();
    return;
  }
  QWidget::keyPressEvent(event);
}

}  // namespace kvx
