/*
 * Maps each mark's sample range onto overview columns and skips marks that cover no column. A
 * search match draws a one-column tick from the channel's high-level line to its row's foot. Any
 * other mark draws a strip kDecodedStripHeight pixels high along the foot across all its columns.
 */
#include "overview/decoded_strip.h"

#include <QPainter>

namespace kvx {

void PaintDecodedMarks(QPainter& painter, const OverviewScale& scale, const OverviewRows& rows,
                       std::span<const DecodedMark> marks) {
  const QColor strip(0x30, 0x90, 0xE0);
  const QColor match(0xE0, 0x60, 0x00);
  for (const DecodedMark& mark : marks) {
    const ColumnRange columns =
        scale.ColumnsOf(static_cast<std::int64_t>(mark.Start), static_cast<std::int64_t>(mark.End));
    if (columns.Right <= columns.Left) continue;
    // The last pixel row of the channel's row, one above the next row's top.
    const int bottom = rows.Top(mark.Channel + 1) - 1;
    if (mark.Match) {
      // A tick from the strip up into the trace, one column wide at least.
      painter.fillRect(
          QRect(columns.Left, rows.HighY(mark.Channel), 1, bottom - rows.HighY(mark.Channel)),
          match);
    } else {
      painter.fillRect(QRect(columns.Left, bottom - kDecodedStripHeight,
                             columns.Right - columns.Left, kDecodedStripHeight),
                       strip);
    }
  }
}

}  // namespace kvx
