/*
 * LayOutOverview splits the window into the names column, the diagram and the axis.
 * OverviewAxisTicks passes the font's text widths and a spacing to TimeAxisTicks.
 * PaintOverviewMargins then fills and draws the names and the axis inside that layout. The ticks'
 * X values are taken relative to the axis's left edge, so they must come from a scale of the
 * laid-out diagram's width.
 */
#include "overview/overview_margins.h"

#include <QFontMetrics>
#include <QLocale>
#include <QPainter>
#include <QPalette>
#include <algorithm>

#include "capture/samples.h"
#include "view/label_column.h"

namespace kvx {

namespace {

constexpr int kTextPadding = 4;  // between a name and the diagram, and at the window's edge
constexpr int kTickLength = 4;

QString NameOf(int channel) { return QString::fromStdString(ChannelLabelText(channel)); }

}  // namespace

OverviewLayout LayOutOverview(QSize size, const QFontMetrics& metrics) {
  int namesWidth = 0;
  for (int k = 0; k < kChannelCount; ++k)
    namesWidth = std::max(namesWidth, metrics.horizontalAdvance(NameOf(k)));
  // The widest of the channel names, plus padding on both sides.
  namesWidth += 2 * kTextPadding;
  // The tick, one line of text, and two pixels more.
  const int axisHeight = kTickLength + metrics.height() + 2;
  // Clamped to 1 so the diagram keeps a pixel even when the names are wider than the window.
  const int diagramWidth = std::max(size.width() - namesWidth, 1);
  const int diagramHeight = std::max(size.height() - axisHeight, 1);
  return OverviewLayout{
      QRect(0, 0, namesWidth, diagramHeight),
      QRect(namesWidth, 0, diagramWidth, diagramHeight),
      QRect(namesWidth, diagramHeight, diagramWidth, axisHeight),
  };
}

std::vector<AxisTick> OverviewAxisTicks(const OverviewScale& scale, std::int32_t frequencyIndex,
                                        const QFontMetrics& metrics) {
  // Two average characters between neighbouring texts keep them apart to the eye.
  return TimeAxisTicks(
      scale, frequencyIndex, QLocale().decimalPoint().toStdString(),
      [&metrics](std::string_view text) {
        // The length is passed explicitly because a string_view need not end in a null character.
        return metrics.horizontalAdvance(
            QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
      },
      2 * metrics.averageCharWidth());
}

void PaintOverviewMargins(QPainter& painter, const OverviewLayout& layout,
                          const std::vector<AxisTick>& ticks, const QPalette& palette) {
  painter.save();
  // The bottom-left square under the names and left of the axis. Neither of the other two
  // rectangles covers it.
  const QRect corner(0, layout.Axis.top(), layout.Names.width(), layout.Axis.height());
  for (const QRect& r : {layout.Names, layout.Axis, corner})
    painter.fillRect(r, palette.color(QPalette::Window));
  painter.setPen(palette.color(QPalette::WindowText));

  // Each name level with the middle of its row, as the main window's labels stand.
  const OverviewRows rows{layout.Names.height()};
  const QFontMetrics metrics = painter.fontMetrics();
  for (int k = 0; k < kChannelCount; ++k) {
    // For example, row tops 0 and 20 give a middle of 10. The text rectangle is centred on it.
    const int middle = (rows.Top(k) + rows.Top(k + 1)) / 2;
    const QRect row(kTextPadding, layout.Names.top() + middle - metrics.height() / 2,
                    layout.Names.width() - 2 * kTextPadding, metrics.height());
    painter.drawText(row, Qt::AlignRight | Qt::AlignVCenter, NameOf(k));
  }

  // A tick at each round time, its text centred under it but kept inside the axis.
  const int top = layout.Axis.top();
  for (const AxisTick& tick : ticks) {
    const int x = layout.Axis.left() + tick.X;
    painter.drawLine(x, top, x, top + kTickLength - 1);
    const QString text = QString::fromStdString(tick.Text);
    const int textWidth = metrics.horizontalAdvance(text);
    // The text may start no earlier than the axis's left edge and no later than the point where it
    // would end at right()+1. The std::max keeps the upper bound at or above the lower one when
    // the text is wider than the axis. Example: axis 60..399, text 40 wide, tick at 390 gives 370,
    // clamped to 360.
    const int left = std::clamp(x - textWidth / 2, layout.Axis.left(),
                                std::max(layout.Axis.left(), layout.Axis.right() + 1 - textWidth));
    painter.drawText(QRect(left, top + kTickLength, textWidth, metrics.height()),
                     Qt::AlignLeft | Qt::AlignTop, text);
  }
  painter.restore();
}

}  // namespace kvx
