#include "app/sdimain.h"
#include "platform/paint_box.h"
#include "platform/scroll_box.h"
#include "view/diagram_paint.h"

namespace kvx {

void TSDIAppForm::PaintBox1Paint() {
  // The labels and buttons have no scroll bar of their own: they follow the diagram's vertical
  // scrolling here.
  const std::int32_t position = ScrollBox1->VertPosition();
  ScrollBox2->ScrollContentsBy(LastVerticalPosition - position);
  LastVerticalPosition = position;

  PaintBox1->canvas().Pen.Color = LinesColor;
  for (const ChannelTrace& trace : ChannelTraces) DrawTrace(trace);
  DrawSeparators();
  PaintBox1->PaintAdditions();
  DrawCursors();
}

void TSDIAppForm::DrawTrace(const ChannelTrace& trace) {
  kvx::DrawTrace(PaintBox1->canvas(), trace);
}

void TSDIAppForm::DrawSeparators() {
  kvx::DrawSeparators(PaintBox1->canvas(), RowSeparators, ScrollBox1->Color(), LinesColor);
}

}  // namespace kvx
