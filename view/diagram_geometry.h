#pragma once
// Pure geometry of the timing diagram: rectangles, the clip test of a segment, the colour of
// the row separators.
#include <cstdint>

#include "capture/trace_segment.h"
#include "view/color.h"

namespace kvx {

// Paint-box rectangle; Right and Bottom are exclusive.
struct Rect {
  std::int32_t Left = 0;
  std::int32_t Top = 0;
  std::int32_t Right = 0;
  std::int32_t Bottom = 0;
  constexpr bool Empty() const { return Right <= Left || Bottom <= Top; }
  friend bool operator==(const Rect&, const Rect&) = default;
};

constexpr Rect SegmentBounds(const TraceSegment& s) {
  return Rect{s.X1 < s.X2 ? s.X1 : s.X2, s.Y1 < s.Y2 ? s.Y1 : s.Y2, (s.X1 > s.X2 ? s.X1 : s.X2) + 1,
              (s.Y1 > s.Y2 ? s.Y1 : s.Y2) + 1};
}

// Whether the segment's bounds reach into the clip rectangle. Rectangles that only touch at an
// edge count as visible: a segment just outside may be drawn, one reaching in never skipped.
constexpr bool SegmentVisible(const TraceSegment& s, const Rect& clip) {
  const Rect b = SegmentBounds(s);
  if (b.Right < clip.Left) return false;
  if (b.Left > clip.Right) return false;
  if (b.Top > clip.Bottom) return false;
  if (b.Bottom < clip.Top) return false;
  return true;
}

// Separators are a tenth darker than the background, computed on the whole colour value; a
// background at or near black would leave them invisible, so those get a fixed dark red.
constexpr TColor SeparatorColor(TColor background) {
  const auto c = static_cast<std::int32_t>(background);
  const std::int32_t magnitude = c < 0 ? -c : c;
  if (magnitude <= 1000) return 1000;
  return static_cast<TColor>(static_cast<std::int32_t>(static_cast<std::int64_t>(c) * 9 / 10));
}

}  // namespace kvx
