/*
 * OverviewScale assigns each column a run of samples [FirstSample, EndSample). ColumnsOf inverts
 * that by binary search. SummarizeColumns reduces each column's samples to bits set in any sample
 * and bits set in all of them. OverviewTraces turns those into line segments per channel: flat
 * runs at one level, and vertical bars where a column mixes levels or the level changes. ViewFrame
 * and CursorColumn map main-diagram pixels at `zoom` pixels per sample onto columns, and
 * DiagramXAt maps an overview position back.
 */
#include "overview/overview_picture.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace kvx {

namespace {

// The first column in [0, width) for which `reached` holds, width when none does; `reached`
// must hold for every column after the first one it holds for.
template <typename Predicate>
std::int32_t FirstColumnWhere(std::int32_t width, Predicate reached) {
  // Halving keeps the answer in [low, high]. For example, width 4 with `reached` true from 2 gives
  // middle 2 (true, high 2), then middle 1 (false, low 2), and returns 2.
  std::int32_t low = 0;
  std::int32_t high = width;
  while (low < high) {
    const std::int32_t middle = low + (high - low) / 2;
    if (reached(middle))
      high = middle;
    else
      low = middle + 1;
  }
  return low;
}

}  // namespace

// Clips the range to the capture first. Left is the first column ending past `first`. Right is the
// first column starting at or after `end`, so the result is half-open. An empty clipped range or a
// zero width gives an empty range.
ColumnRange OverviewScale::ColumnsOf(std::int64_t first, std::int64_t end) const {
  first = std::max<std::int64_t>(first, 0);
  end = std::min(end, samples_);
  if (first >= end || width_ <= 0) return {};
  // Both bounds of a column's samples grow with the column, so each end of the range is found
  // by halving.
  return {FirstColumnWhere(width_, [&](std::int32_t c) { return EndSample(c) > first; }),
          FirstColumnWhere(width_, [&](std::int32_t c) { return FirstSample(c) >= end; })};
}

// An empty span gives any 0 and all 0xFF.
ColumnLevels LevelsOf(std::span<const Sample> samples) {
  Sample any = 0;
  Sample all = 0xFF;
  for (const Sample s : samples) {
    any |= s;
    all &= s;
  }
  return {any, all};
}

std::vector<ColumnLevels> SummarizeColumns(std::span<const Sample> samples, std::int32_t width) {
  // No samples or no width gives no columns at all.
  if (samples.empty() || width <= 0) return {};
  const OverviewScale scale(static_cast<std::int64_t>(samples.size()), width);
  std::vector<ColumnLevels> columns(static_cast<std::size_t>(width));
  for (std::int32_t c = 0; c < width; ++c) {
    // Each column summarises exactly its own samples, [FirstSample, EndSample).
    columns[static_cast<std::size_t>(c)] = LevelsOf(
        samples.subspan(static_cast<std::size_t>(scale.FirstSample(c)),
                        static_cast<std::size_t>(scale.EndSample(c) - scale.FirstSample(c))));
  }
  return columns;
}

ChannelTraces OverviewTraces(std::span<const ColumnLevels> columns, const OverviewRows& rows) {
  ChannelTraces traces;
  const auto width = static_cast<std::int32_t>(columns.size());
  for (int k = 0; k < kChannelCount; ++k) {
    const Sample mask = ChannelMask(k);
    const std::int32_t high = rows.HighY(k);
    const std::int32_t low = rows.LowY(k);
    ChannelTrace& trace = traces[static_cast<std::size_t>(k)];
    // Like the diagram's edges, a bar reaches down to include the low level's row of pixels.
    const auto bar = [&](std::int32_t x) { trace.push_back({x, high, x, low + 1}); };
    constexpr std::int32_t kNoRun = -1;
    // kNoRun marks that no flat run is open. The first column always opens one unless it is mixed.
    std::int32_t runStart = kNoRun;
    bool runHigh = false;
    const auto endRun = [&](std::int32_t x) {
      if (runStart == kNoRun) return;
      const std::int32_t y = runHigh ? high : low;
      trace.push_back({runStart, y, x, y});
      runStart = kNoRun;
    };
    for (std::int32_t c = 0; c < width; ++c) {
      const ColumnLevels& column = columns[static_cast<std::size_t>(c)];
      // A column mixing both levels ends any run and draws a bar. The next steady column then
      // starts a new run.
      if ((column.Mixed() & mask) != 0) {
        endRun(c);
        bar(c);
        continue;
      }
      const bool levelHigh = (column.All & mask) != 0;
      if (runStart != kNoRun && runHigh == levelHigh) continue;
      // A change of level: for example, columns low, low, high give a low run over 0..2, a bar at
      // 2, and a high run starting at 2.
      if (runStart != kNoRun) {
        endRun(c);
        bar(c);
      }
      runStart = c;
      runHigh = levelHigh;
    }
    // The last open run reaches the right edge.
    endRun(width);
  }
  return traces;
}

RowSeparators OverviewSeparators(const OverviewRows& rows, std::int32_t width) {
  RowSeparators separators;
  for (int i = 0; i < kSeparatorCount; ++i) {
    const std::int32_t y = rows.SeparatorY(i);
    // One full-width horizontal line at each separator.
    separators[static_cast<std::size_t>(i)] = {0, y, width, y};
  }
  return separators;
}

std::optional<ColumnRange> ViewFrame(const OverviewScale& scale, std::int32_t viewLeft,
                                     std::int32_t viewWidth, std::int32_t zoom) {
  if (viewWidth <= 0 || zoom <= 0) return std::nullopt;
  // A view scrolled left of 0 is taken as starting at 0.
  const std::int64_t left = std::max(viewLeft, 0);
  const std::int64_t first = left / zoom;
  // The sample after the one under the view's last pixel. For example, left 100, width 50 and zoom
  // 4 give first 25 and end 149/4+1 = 38.
  const std::int64_t end = (left + viewWidth - 1) / zoom + 1;
  const ColumnRange range = scale.ColumnsOf(first, end);
  // A view lying wholly past the capture's samples has no frame.
  if (range.Right <= range.Left) return std::nullopt;
  return range;
}

std::optional<std::int32_t> CursorColumn(const OverviewScale& scale, std::int32_t cursorX,
                                         std::int32_t zoom) {
  if (cursorX < 0 || zoom <= 0) return std::nullopt;
  // The sample under the cursor. Its column is the first one that holds it.
  const std::int64_t sample = cursorX / zoom;
  const ColumnRange range = scale.ColumnsOf(sample, sample + 1);
  if (range.Right <= range.Left) return std::nullopt;
  return range.Left;
}

std::int32_t DiagramXAt(const OverviewScale& scale, double x, std::int32_t zoom) {
  // The overview's sample position for x, times zoom pixels per sample, floored. It is then
  // clamped into the range 0..INT32_MAX of a diagram x.
  const double diagramX = std::floor(scale.SampleAt(x) * zoom);
  constexpr double kMax = std::numeric_limits<std::int32_t>::max();
  return static_cast<std::int32_t>(std::clamp(diagramX, 0.0, kMax));
}

}  // namespace kvx
