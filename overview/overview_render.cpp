/*
 * Builds the overview picture in one pass: samples are summarized per pixel column, turned into
 * traces over rows of the given height, and paired with the row separators and the scale. Painting
 * then fills the whole surface before drawing.
 */
#include "overview/overview_render.h"

#include "view/diagram_paint.h"

namespace kvx {

OverviewPicture BuildOverview(std::span<const Sample> samples, std::int32_t width,
                              std::int32_t height) {
  const OverviewRows rows{height};
  return OverviewPicture{
      OverviewScale(static_cast<std::int64_t>(samples.size()), width),
      OverviewTraces(SummarizeColumns(samples, width), rows),
      OverviewSeparators(rows, width),
  };
}

void PaintOverview(Canvas& canvas, const OverviewPicture& picture, TColor background,
                   TColor lines) {
  const PixelSurface& surface = canvas.Surface();
  canvas.FillRect(Rect{surface.OriginX, surface.OriginY, surface.OriginX + surface.Width,
                       surface.OriginY + surface.Height},
                  background);
  canvas.Pen.Color = lines;
  for (const ChannelTrace& trace : picture.Traces) DrawTrace(canvas, trace);
  // Separators are drawn after the traces, so they lie over any trace pixel they cross.
  DrawSeparators(canvas, picture.Separators, background, lines);
}

}  // namespace kvx
