#pragma once
// What the overview window shows around its picture of the capture, so that one can tell what
// is where: the channel names left of their rows and a time axis along the bottom.
#include <QRect>
#include <QSize>
#include <vector>

#include "overview/time_axis.h"

class QFontMetrics;
class QPainter;
class QPalette;

namespace kvx {

struct OverviewLayout {
  QRect Names;    // left of the diagram, as high as it
  QRect Diagram;  // the picture of the capture, its frame and its cursors
  QRect Axis;     // under the diagram, as wide as it
};

// The parts of a window of `size` for texts in the window's font. The diagram keeps at least a
// pixel each way, however small the window.
OverviewLayout LayOutOverview(QSize size, const QFontMetrics& metrics);

// The ticks of the axis under a diagram of this scale, in the window's font and the user's
// decimal separator.
std::vector<AxisTick> OverviewAxisTicks(const OverviewScale& scale, std::int32_t frequencyIndex,
                                        const QFontMetrics& metrics);

// Paints the names beside the rows of the diagram and the axis under it, on the window's own
// background, and the corner between them.
void PaintOverviewMargins(QPainter& painter, const OverviewLayout& layout,
                          const std::vector<AxisTick>& ticks, const QPalette& palette);

}  // namespace kvx
