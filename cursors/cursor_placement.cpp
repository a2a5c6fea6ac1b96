// The mouse on the diagram: a press of any button puts the active cursor on the sample boundary
// nearest the pointer, moving with the button held drags it, and every move shows the time at
// the pointer. Zoom changes keep the placed cursors on their samples.
#include "cursors/cursor_controls.h"
#include "platform/status_bar.h"
#include "view/zoom.h"

namespace kvx {

namespace {
constexpr int kPointerTimePanel = 1;
}

void TSDIAppForm::PaintBox1MouseDown(Qt::MouseButton, Qt::KeyboardModifiers shift, int x, int y) {
  DragActive = true;
  PaintBox1MouseMove(shift, SnapToSample(x), y);
}

void TSDIAppForm::PaintBox1MouseUp(Qt::MouseButton, Qt::KeyboardModifiers, int, int) {
  DragActive = false;
}

void TSDIAppForm::PaintBox1MouseMove(Qt::KeyboardModifiers, int x, int) {
  const std::int32_t snapped = SnapToSample(x);
  const QString time = TimeText(x);  // snaps by itself: the time at `snapped`
  StatusBar->SetPanelText(kPointerTimePanel, time);
  if (!DragActive) return;
  const std::optional<CursorId> active = ActiveCursor(*this);
  if (!active) return;

  MoveCursor(*active, snapped);
  StatusBar->SetPanelText(PanelOf(*active).Panel, ToQString(PanelOf(*active).Label) + time);
  for (const CursorPair pair : PairsOf(*active)) {
    if (IsCursorOn(*this, PartnerIn(pair, *active)))
      StatusBar->SetPanelText(PanelOf(pair).Panel, PairPanelText(*this, pair));
  }
}

// Called by ApplyZoom after ZoomFactor has its new value, with the zoom the cursors are still
// expressed in. A placed cursor sits on a multiple of that zoom, so it stays on its sample.
void TSDIAppForm::RescaleCursors(std::int32_t previousZoom) {
  const CursorSwitches on = CursorsOn(*this);
  if (!on[0] && !on[1] && !on[2]) return;
  const float ratio = ZoomRatio(ZoomFactor, previousZoom);
  for (const CursorId id : kCursorIds) {
    std::int32_t& position = CursorPosition(*this, id);
    if (position == kCursorNotPlaced) continue;
    TraceSegment& line = CursorLine(*this, id);
    line.X1 = RescaleX(line.X1, ratio);
    line.X2 = RescaleX(line.X2, ratio);
    position = RescaleCursorPosition(position, ratio);
  }
}

}  // namespace kvx
