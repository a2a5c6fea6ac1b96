#include "export/diagram_picture.h"

#include <QFont>
#include <QPainter>

#include <algorithm>
#include <cassert>

#include "capture/build_traces.h"
#include "capture/row_layout.h"
#include "overview/overview_picture.h"
#include "platform/canvas.h"
#include "view/diagram_paint.h"
#include "view/label_column.h"
#include "view/zoom.h"

namespace kvx {

namespace {

// 96 dots per inch, in the unit QImage keeps.
constexpr int kDotsPerMeter = 3780;

QColor ToQColor(TColor color) { return QColor(RedOf(color), GreenOf(color), BlueOf(color)); }

void DrawLabels(QImage& image, const RowLayout& layout) {
  QPainter painter(&image);
  painter.setClipRect(0, 0, kLabelColumnWidth, image.height());
  const QFont font(QLatin1String(kChannelLabelFont), kChannelLabelPoints);
  painter.setFont(font);
  painter.setPen(ToQColor(kChannelLabelColor));
  const int lineHeight = painter.fontMetrics().height();
  for (int k = 0; k < kChannelCount; ++k) {
    // As a label sized to its text draws it: from its top, one line high.
    const QRect box(kChannelLabelLeft, layout.RowTop(k), kLabelColumnWidth - kChannelLabelLeft,
                    lineHeight);
    painter.drawText(box, Qt::AlignLeft | Qt::AlignVCenter,
                     QString::fromStdString(ChannelLabelText(k)));
  }
}

// Traces fitted into the canvas's surface, one column at a time; see RenderDiagramPicture.
void DrawFittedTraces(Canvas& canvas, std::span<const Sample> samples, const DiagramView& view,
                      const RowLayout& layout) {
  canvas.Pen = CanvasPen{clBlack, PenMode::pmCopy, PenStyle::psSolid};
  canvas.BeginLineBatch();
  // The overview's share of samples per column.
  const OverviewScale scale(static_cast<std::int64_t>(view.To - view.From), view.Width);
  std::size_t shownUpTo = view.From;  // the first sample no column has shown yet
  for (std::int32_t x = 0; x < view.Width; ++x) {
    const auto first = view.From + static_cast<std::size_t>(scale.FirstSample(x));
    const auto end = view.From + static_cast<std::size_t>(scale.EndSample(x));
    // The sample before joins only the first column of a sample stretched over several, so that
    // an edge shows once.
    const bool newSample = x == 0 || first >= shownUpTo;
    shownUpTo = std::max(shownUpTo, end);
    const std::size_t from = newSample && first > 0 ? first - 1 : first;
    const ColumnLevels levels = LevelsOf(samples.subspan(from, end - from));
    for (int k = 0; k < kChannelCount; ++k) {
      const std::uint8_t mask = ChannelMask(k);
      const bool high = (levels.Any & mask) != 0;
      const bool low = (levels.All & mask) == 0;
      canvas.MoveTo(x, high ? layout.HighY(k) : layout.LowY(k));
      canvas.LineTo(x, (low ? layout.LowY(k) : layout.HighY(k)) + 1);
    }
  }
  canvas.EndLineBatch();
}

}  // namespace

QImage RenderDiagramPicture(std::span<const Sample> samples, const DiagramView& view) {
  assert(!samples.empty() && view.From < view.To && view.To <= samples.size());
  const std::int64_t diagramWidth = DiagramPictureWidth(samples.size(), view);
  assert(diagramWidth <= kMaxDiagramPictureWidth);
  const RowLayout layout = RowLayout::FromScreenHeight(view.ScreenHeight);
  const std::int32_t height = PaintBoxHeight(view.ScreenHeight);

  QImage image(kLabelColumnWidth + static_cast<int>(diagramWidth), height, QImage::Format_RGB32);
  if (image.isNull()) return image;
  image.setDotsPerMeterX(kDotsPerMeter);
  image.setDotsPerMeterY(kDotsPerMeter);
  image.fill(ToQColor(clBtnFace));

  if (diagramWidth > 0) {
    const bool fitted = view.Width > 0;
    Canvas canvas;
    canvas.Attach(PixelSurface{reinterpret_cast<std::uint32_t*>(image.bits()) + kLabelColumnWidth,
                               static_cast<std::int32_t>(diagramWidth), height,
                               static_cast<std::ptrdiff_t>(image.bytesPerLine() / 4),
                               fitted ? 0 : static_cast<std::int32_t>(view.From) * view.Zoom, 0});
    canvas.FillRect(canvas.ClipRect(), clCream);
    RowSeparators separators;
    if (fitted) {
      DrawFittedTraces(canvas, samples, view, layout);
      separators = MakeRowSeparators(layout, view.Width);
    } else {
      // The whole capture is built and zoomed as in the window, so that an edge at the first
      // sample of the range shows; the canvas shows the range's stretch of it.
      ChannelTraces traces;
      const std::int32_t width = BuildChannelTraces(samples, layout, traces);
      separators = MakeRowSeparators(layout, width);
      if (view.Zoom != 1) RescaleDiagram(traces, separators, ZoomRatio(view.Zoom, 1));
      canvas.Pen.Color = clBlack;
      for (const ChannelTrace& trace : traces) DrawTrace(canvas, trace);
    }
    DrawSeparators(canvas, separators, clCream, clBlack);
    canvas.Detach();
  }
  DrawLabels(image, layout);
  return image;
}

}  // namespace kvx
