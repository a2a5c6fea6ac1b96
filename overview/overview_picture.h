#pragma once
// The overview: the whole capture squeezed into the width of a window. Each pixel column shows
// its share of the samples; a channel that has both levels within a column shows a bar across
// its whole row there, otherwise its level, with an edge where the level changes between two
// columns. The traces are made of the same segments as the main diagram, so that the same
// drawing code draws them.
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "capture/samples.h"
#include "capture/trace_segment.h"

namespace kvx {

// The levels of the eight channels over the samples of one column.
struct ColumnLevels {
  Sample Any = 0;  // channels high in at least one sample
  Sample All = 0;  // channels high in every sample
  constexpr Sample Mixed() const { return static_cast<Sample>(Any & ~All); }
  friend bool operator==(const ColumnLevels&, const ColumnLevels&) = default;
};

// Columns [Left, Right).
struct ColumnRange {
  std::int32_t Left = 0;
  std::int32_t Right = 0;
  friend bool operator==(const ColumnRange&, const ColumnRange&) = default;
};

// How the samples of a capture spread over the columns of a picture.
class OverviewScale {
 public:
  constexpr OverviewScale(std::int64_t samples, std::int32_t width)
      : samples_(samples < 0 ? 0 : samples), width_(width < 0 ? 0 : width) {}

  constexpr std::int64_t Samples() const { return samples_; }
  constexpr std::int32_t Width() const { return width_; }

  // The samples column c shows: [FirstSample(c), EndSample(c)), at least one when there are
  // any. With fewer samples than columns a sample spans several neighbouring columns.
  constexpr std::int64_t FirstSample(std::int32_t column) const {
    return width_ > 0 ? column * samples_ / width_ : 0;
  }
  constexpr std::int64_t EndSample(std::int32_t column) const {
    const std::int64_t end = width_ > 0 ? (column + 1) * samples_ / width_ : 0;
    return end > FirstSample(column) ? end : FirstSample(column) + 1;
  }

  // The columns that show any of the samples [first, end), empty when none does.
  ColumnRange ColumnsOf(std::int64_t first, std::int64_t end) const;

  // The place in the capture, in samples from its start, at picture x (pixels from the left).
  constexpr double SampleAt(double x) const {
    return width_ > 0 ? x * static_cast<double>(samples_) / width_ : 0.0;
  }

 private:
  std::int64_t samples_;
  std::int32_t width_;
};

// The levels of the eight channels over these samples (all high, none mixed, for none).
ColumnLevels LevelsOf(std::span<const Sample> samples);

// The levels of every column of a picture `width` pixels wide; empty when there are no samples.
std::vector<ColumnLevels> SummarizeColumns(std::span<const Sample> samples, std::int32_t width);

// The eight rows of a picture `Height` pixels high, in the main diagram's channel order:
// row k spans [Top(k), Top(k + 1)), its trace runs between HighY(k) and LowY(k), and the dotted
// separators lie on the row boundaries.
struct OverviewRows {
  std::int32_t Height = 0;

  constexpr std::int32_t Top(int k) const { return k * Height / kChannelCount; }
  constexpr std::int32_t Margin(int k) const {
    const std::int32_t margin = (Top(k + 1) - Top(k)) / 5;
    return margin > 1 ? margin : 1;
  }
  constexpr std::int32_t HighY(int k) const { return Top(k) + Margin(k); }
  constexpr std::int32_t LowY(int k) const {
    const std::int32_t low = Top(k + 1) - Margin(k) - 1;
    return low > HighY(k) ? low : HighY(k);
  }
  constexpr std::int32_t SeparatorY(int i) const { return i < kChannelCount ? Top(i) : Height - 1; }
};

// The traces of the picture: per channel, horizontal runs at its level, full-height bars in
// mixed columns and edges where the level changes from one column to the next.
ChannelTraces OverviewTraces(std::span<const ColumnLevels> columns, const OverviewRows& rows);

// The nine separators of the rows, across `width` pixels.
RowSeparators OverviewSeparators(const OverviewRows& rows, std::int32_t width);

// The columns that frame the part of the capture the main view shows: paint-box x
// [viewLeft, viewLeft + viewWidth) at `zoom` pixels per sample. At least one column wide while
// any sample is in view; nullopt when none is.
std::optional<ColumnRange> ViewFrame(const OverviewScale& scale, std::int32_t viewLeft,
                                     std::int32_t viewWidth, std::int32_t zoom);

// The column where a cursor at paint-box x `cursorX` (a sample boundary at `zoom`) stands;
// nullopt left of the capture and past its last sample.
std::optional<std::int32_t> CursorColumn(const OverviewScale& scale, std::int32_t cursorX,
                                         std::int32_t zoom);

// The paint-box x at `zoom` of the place under picture x, which the main view is to centre.
std::int32_t DiagramXAt(const OverviewScale& scale, double x, std::int32_t zoom);

}  // namespace kvx
