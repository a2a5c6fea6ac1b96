#include <QAction>

#include "app/sdimain.h"
#include "platform/paint_box.h"
#include "platform/scroll_box.h"
#include "platform/status_bar.h"
#include "view/zoom.h"

namespace kvx {

namespace {
constexpr int kZoomPanel = 0;
}

void TSDIAppForm::ToolButton4Click() {
  if (ZoomFactor > 7) return;
  ZoomFactor *= 2;
  UpdateZoomMenu();
  ApplyZoom();
}

void TSDIAppForm::ToolButton6Click() {
  if (ZoomFactor < 2) return;
  ZoomFactor /= 2;
  UpdateZoomMenu();
  ApplyZoom();
}

// Choosing the current zoom again still rewrites the zoom panel and repaints.
void TSDIAppForm::N1001Click() {
  ZoomFactor = 1;
  UpdateZoomMenu();
  ApplyZoom();
}

void TSDIAppForm::N2001Click() {
  ZoomFactor = 2;
  UpdateZoomMenu();
  ApplyZoom();
}

void TSDIAppForm::N4001Click() {
  ZoomFactor = 4;
  UpdateZoomMenu();
  ApplyZoom();
}

void TSDIAppForm::N8001Click() {
  ZoomFactor = 8;
  UpdateZoomMenu();
  ApplyZoom();
}

void TSDIAppForm::UpdateZoomMenu() {
  for (QAction* item : {N1001, N2001, N4001, N8001}) item->setChecked(false);
  if (ZoomFactor == 1) N1001->setChecked(true);
  if (ZoomFactor == 2) N2001->setChecked(true);
  if (ZoomFactor == 4) N4001->setChecked(true);
  if (ZoomFactor == 8) N8001->setChecked(true);
}

// Nothing is rebuilt from the samples: every stored x coordinate, the paint box's width and the
// scroll position are multiplied by the same ratio, so the view keeps the same samples at its
// left edge.
void TSDIAppForm::ApplyZoom() {
  const int position = ScrollBox1->HorzPosition();
  const float ratio = ZoomRatio(ZoomFactor, AppliedZoom);
  PaintBox1->resize(RescaleX(PaintBox1->width(), ratio), PaintBox1->height());
  // The scroll range must already span the new width, or Qt would clamp the new position to
  // the old range.
  ScrollBox1->UpdateScrollRange();
  RescaleDiagram(ChannelTraces, RowSeparators, ratio);
  RescaleCursors(AppliedZoom);
  ScrollBox1->SetHorzPosition(RescaleX(position, ratio));
  AppliedZoom = ZoomFactor;
  StatusBar->SetPanelText(kZoomPanel, QString::fromStdString(ZoomPanelText(ZoomFactor)));
  PaintBox1->Repaint();
  emit ZoomApplied();
}

}  // namespace kvx
