// Drawing the cursors on the diagram. Every cursor figure is drawn with the not-xor pen, so
// drawing it a second time restores the pixels beneath: a cursor moves or vanishes by redrawing
// only its own figure. The members always change together with the pixels, so that a paint,
// which draws the cursors from the members, shows the same picture.
#include "cursors/cursor_controls.h"
#include "cursors/cursor_figure.h"
#include "platform/paint_box.h"

namespace kvx {

void TSDIAppForm::DrawCursorFlag(CursorId cursor, std::int32_t x) {
  kvx::DrawCursorFlag(PaintBox1->canvas(), cursor, x);
}

// The last step of every paint, after the traces and separators. A cursor that is on but not
// placed has a line of -1s: its figure lies left of the paint box.
void TSDIAppForm::DrawCursors() {
  Canvas& canvas = PaintBox1->canvas();
  for (const CursorId id : kCursorIds) {
    if (!IsCursorOn(*this, id)) continue;
    const TraceSegment& line = CursorLine(*this, id);
    canvas.Pen.Color = CursorColor(*this, id);
    DrawCursorFlag(id, line.X1);
    canvas.MoveTo(line.X1, line.Y1);
    canvas.LineTo(line.X2, line.Y2);
  }
  canvas.Pen.Color = LinesColor;
}

// The cursor's button is already up, so the repaint leaves its flag out as well.
void TSDIAppForm::ClearCursor(CursorId cursor) {
  Canvas& canvas = PaintBox1->canvas();
  std::int32_t& position = CursorPosition(*this, cursor);
  canvas.Pen.Color = CursorColor(*this, cursor);
  DrawCursorLine(canvas, position, PaintBox1->height());
  position = kCursorNotPlaced;
  CursorLine(*this, cursor) = TraceSegment{-1, -1, -1, -1};
  canvas.Pen.Color = LinesColor;
  PaintBox1->Repaint();
  emit CursorsMoved();
}

// No repaint: the diagram may hold eight traces of 32768 samples, and a drag moves the cursor
// at every mouse move. A cursor not placed yet (-1) has its old figure left of the paint box.
void TSDIAppForm::MoveCursor(CursorId cursor, std::int32_t x) {
  Canvas& canvas = PaintBox1->canvas();
  const std::int32_t height = PaintBox1->height();
  std::int32_t& position = CursorPosition(*this, cursor);
  const std::int32_t old = position;
  canvas.Pen.Color = CursorColor(*this, cursor);
  DrawCursorFlag(cursor, old);
  DrawCursorFlag(cursor, x);
  DrawCursorLine(canvas, old, height);
  DrawCursorLine(canvas, x, height);
  position = x;
  CursorLine(*this, cursor) = TraceSegment{x, 0, x, height};
  canvas.Pen.Color = LinesColor;
  emit CursorsMoved();
}

}  // namespace kvx
