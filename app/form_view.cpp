#include "app/form_view.h"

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
  canvas.Pen = pen;
}

}  // namespace kvx
