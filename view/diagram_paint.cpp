#include "view/diagram_paint.h"

#include <algorithm>

#include "view/diagram_geometry.h"

namespace kvx {

void DrawTrace(Canvas& canvas, const ChannelTrace& trace) {
  if (trace.empty()) return;
  canvas.Pen.Mode = PenMode::pmCopy;
  canvas.BeginLineBatch();
  const Rect clip = canvas.ClipRect();
  // A trace runs left to right: the left and right bounds of its segments never decrease (a
  // zoom only multiplies them by the same positive factor). So the segments that can reach the
  // clip form one stretch; skipping to it gives exactly the segments the per-segment test
  // would pass, at a cost that does not grow with the length of the capture.
  auto segment = std::partition_point(trace.begin(), trace.end(), [&](const TraceSegment& s) {
    return SegmentBounds(s).Right < clip.Left;
  });
  for (; segment != trace.end(); ++segment) {
    if (SegmentBounds(*segment).Left > clip.Right) break;
    if (!SegmentVisible(*segment, clip)) continue;
    canvas.MoveTo(segment->X1, segment->Y1);
    canvas.LineTo(segment->X2, segment->Y2);
  }
  canvas.EndLineBatch();
  canvas.Pen.Mode = PenMode::pmNotXor;
}

void DrawSeparators(Canvas& canvas, const RowSeparators& separators, TColor background,
                    TColor linesColor) {
  canvas.Pen.Color = SeparatorColor(background);
  canvas.Pen.Style = PenStyle::psDot;
  canvas.Pen.Mode = PenMode::pmCopy;
  for (const TraceSegment& s : separators) {
    canvas.MoveTo(s.X1, s.Y1);
    canvas.LineTo(s.X2, s.Y2);
  }
  canvas.Pen.Mode = PenMode::pmNotXor;
  canvas.Pen.Style = PenStyle::psSolid;
  canvas.Pen.Color = linesColor;
}

}  // namespace kvx
