/*
 * Holds what every FormView shares: an addition's diagram painter, run inside the diagram's paint,
 * and the titling of an addition's window after the capture's file.
 */
#include "app/form_view.h"

#include <QFileInfo>
#include <QWidget>

#include "platform/canvas.h"

namespace kvx {

void FormView::SetDiagramPainter(DiagramPainter painter) {
  painter_ = std::move(painter);
  RepaintDiagram();
}

void FormView::PaintOnDiagram(Canvas& canvas) const {
  if (!painter_) return;
  const CanvasPen pen = canvas.Pen;
  painter_(canvas);
  // The pen is put back even if the painter changed it, so the cursors drawn after it keep theirs.
  canvas.Pen = pen;
}

void FormView::AttachWindow(QWidget& window, const QString& title) {
  // Resizable as any window, with the buttons of one.
  window.setWindowFlags(Qt::Dialog | Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);
  const auto name = [this, &window, title] {
    const QString file = QFileInfo(Capture().FileName).fileName();
    window.setWindowTitle(file.isEmpty() ? title : title + QStringLiteral(" - ") + file);
  };
  name();
  connect(this, &FormView::CaptureChanged, &window, name);
  connect(this, &FormView::CaptureRenamed, &window, name);
}

}  // namespace kvx
