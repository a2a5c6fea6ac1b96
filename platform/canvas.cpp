/*
 * Rasterises lines and fills rectangles straight into a 32-bit pixel surface addressed in
 * paint-box coordinates, and limits all of it to a clip rectangle that is kept within the surface.
 * LineTo chooses a path by the line's shape: batched vertical spans, a solid horizontal fill, a
 * direct walk for horizontal, vertical and 45-degree lines, or a rounded major-axis walk for other
 * slopes. Each path clips by narrowing the range of steps before it touches any pixel. Attach,
 * SetClipRect, FillRect and EndLineBatch write pending batched spans first, and so does LineTo
 * when a line cannot join the batch, so pixels land in call order. Each drawing call reports the
 * bounds it changed through the damage listener.
 */
#include "platform/canvas.h"

#include <algorithm>
#include <cstdlib>

namespace kvx {
namespace {

std::int32_t Sign(std::int64_t v) { return v > 0 ? 1 : (v < 0 ? -1 : 0); }

// Steps i of a line point p(i) = start + step * i (step = -1, 0 or 1) that fall within
// [lo, hi]; narrows [first, last] to them. Returns false when none remain.
bool NarrowSteps(std::int64_t start, std::int32_t step, std::int64_t lo, std::int64_t hi,
                 std::int64_t& first, std::int64_t& last) {
  // A step of 0 keeps the point fixed, so it is inside for every step, which leaves the range as
  // it is, or for none.
  if (step == 0) return start >= lo && start <= hi;
  // This solves lo <= start + step*i <= hi for i, since multiplying by a step of ±1 is the same as
  // dividing by it. Example: start 10, step -1 and range [0, 5] give a = 10 and b = 5, which swap
  // to steps 5..10, the points 5 down to 0.
  std::int64_t a = (lo - start) * step;
  std::int64_t b = (hi - start) * step;
  if (a > b) std::swap(a, b);
  first = std::max(first, a);
  last = std::min(last, b);
  return first <= last;
}

}  // namespace

void Canvas::Attach(const PixelSurface& surface) {
  // The spans collected so far address the old surface's pixels, so they are written before it is
  // replaced.
  FlushBatch();
  surface_ = surface;
  // The clip resets to the whole new surface.
  clip_ = SurfaceRect();
}

void Canvas::Detach() {
  // Pending spans are dropped unwritten, not flushed.
  batch_.clear();
  surface_ = PixelSurface{};
  clip_ = Rect{};
}

Rect Canvas::SurfaceRect() const {
  return Rect{surface_.OriginX, surface_.OriginY, surface_.OriginX + surface_.Width,
              surface_.OriginY + surface_.Height};
}

void Canvas::SetClipRect(const Rect& clip) {
  FlushBatch();
  const Rect s = SurfaceRect();
  clip_ = Rect{std::max(clip.Left, s.Left), std::max(clip.Top, s.Top),
               std::min(clip.Right, s.Right), std::min(clip.Bottom, s.Bottom)};
  // An empty intersection collapses to a zero-size rectangle at the surface's corner, so
  // clip_.Empty() holds and LineTo and FillRect draw nothing.
  if (clip_.Empty()) clip_ = Rect{s.Left, s.Top, s.Left, s.Top};
}

std::uint32_t* Canvas::PixelAt(std::int32_t x, std::int32_t y) const {
  // Stride is in pixels, and the row offset is widened before the multiply so that large surfaces
  // do not overflow int32.
  return surface_.Bits + static_cast<std::ptrdiff_t>(y - surface_.OriginY) * surface_.Stride +
         (x - surface_.OriginX);
}

void Canvas::Plot(std::uint32_t* pixel, std::uint32_t pen) const {
  if (Pen.Mode == PenMode::pmCopy)
    *pixel = pen;
  else
    *pixel = ~(*pixel ^ pen) | 0xFF000000u;
}

void Canvas::Damage(const Rect& r) const {
  if (damage_ && !r.Empty()) damage_(r);
}

void Canvas::MoveTo(std::int32_t x, std::int32_t y) {
  pos_ = {x, y};
  // The dot pattern restarts at each MoveTo, so a figure's dots begin with a drawn pixel.
  stylePhase_ = 0;
}

void Canvas::BeginLineBatch() {
  FlushBatch();
  batching_ = true;
}

void Canvas::EndLineBatch() {
  FlushBatch();
  batching_ = false;
}

bool Canvas::ClipVertical(std::int32_t x, std::int32_t y0, std::int32_t y1, std::int32_t& top,
                          std::int32_t& bottom) const {
  if (x < clip_.Left || x >= clip_.Right) return false;
  // Downwards the pixels are y0 .. y1 - 1, upwards y1 + 1 .. y0.
  top = std::max(y0 <= y1 ? y0 : y1 + 1, clip_.Top);
  // With the end left out, a line from 10 up to 4 covers rows 5..10, which is [5, 11), and one
  // from 4 down to 10 covers [4, 10).
  bottom = std::min(y0 <= y1 ? y1 : y0 + 1, clip_.Bottom);
  return top < bottom;
}

void Canvas::FlushBatch() {
  std::size_t first = 0;
  while (first < batch_.size()) {
    // Spans over the same rows (all edges of one trace) are written together, row by row, and
    // neighbouring columns as one stretch.
    const std::int32_t top = batch_[first].Top;
    const std::int32_t bottom = batch_[first].Bottom;
    runs_.clear();
    std::size_t last = first;
    // Only consecutive spans with equal rows are grouped, so a later group with the same rows is
    // written separately.
    for (; last < batch_.size() && batch_[last].Top == top && batch_[last].Bottom == bottom;
         ++last) {
      const std::int32_t x = batch_[last].X - surface_.OriginX;
      // Columns merge only when each one follows the previous in push order: spans at 5, 6 and 7
      // give one run [5, 8), while spans at 5 and 7 give two runs.
      if (!runs_.empty() && runs_.back().second == x)
        ++runs_.back().second;
      else
        runs_.emplace_back(x, x + 1);
    }
    // The bounds start inverted so that the first run sets each horizontal edge.
    Rect touched{clip_.Right, top, clip_.Left, bottom};
    for (const auto& [from, to] : runs_) {
      touched.Left = std::min(touched.Left, from + surface_.OriginX);
      touched.Right = std::max(touched.Right, to + surface_.OriginX);
    }
    for (std::int32_t y = top; y < bottom; ++y) {
      std::uint32_t* row =
          surface_.Bits + static_cast<std::ptrdiff_t>(y - surface_.OriginY) * surface_.Stride;
      for (const auto& [from, to] : runs_) std::fill(row + from, row + to, batchPixel_);
    }
    Damage(touched);
    first = last;
  }
  batch_.clear();
}

void Canvas::LineTo(std::int32_t x, std::int32_t y) {
  const CanvasPoint from = pos_;
  // phase is the dot count at this line's start, which drawn() uses below.
  const std::uint32_t phase = stylePhase_;
  pos_ = {x, y};

  // The deltas are 64-bit, so the difference of two extreme int32 coordinates cannot overflow.
  const std::int64_t dx = std::int64_t{x} - from.X;
  const std::int64_t dy = std::int64_t{y} - from.Y;
  const std::int64_t steps = std::max(std::llabs(dx), std::llabs(dy));
  // The phase advances by the full step count even when the line is clipped or skipped, so the
  // dots of the next segment stay in step with the geometry.
  stylePhase_ = static_cast<std::uint32_t>(phase + steps);
  if (steps == 0 || clip_.Empty() || surface_.Bits == nullptr) return;

  const std::uint32_t pen = ToPixel(Pen.Color);
  const bool dotted = Pen.Style == PenStyle::psDot;
  const bool batchable = batching_ && Pen.Mode == PenMode::pmCopy && !dotted;
  // A pending batch is written before any line that cannot join it, so the earlier spans cannot
  // land on top of this line later.
  if (!batch_.empty() && (!batchable || pen != batchPixel_)) FlushBatch();
  // Vertical lines are only collected here; their pixels are written at the next flush.
  if (batchable && dx == 0) {
    std::int32_t top = 0, bottom = 0;
    if (ClipVertical(from.X, from.Y, y, top, bottom)) {
      batchPixel_ = pen;
      batch_.push_back({from.X, top, bottom});
    }
    return;
  }
  if (dy == 0 && !dotted) {
    // Solid horizontal lines are most of a trace: the runs between its edges.
    if (y < clip_.Top || y >= clip_.Bottom) return;
    // Example: a line from 3 to 8 fills 3..7, and one from 8 to 3 fills 4..8.
    const std::int64_t end = dx > 0 ? x - 1 : x + 1;  // the last pixel drawn
    const auto left = static_cast<std::int32_t>(
        std::max<std::int64_t>(std::min<std::int64_t>(from.X, end), clip_.Left));
    const auto right = static_cast<std::int32_t>(
        std::min<std::int64_t>(std::max<std::int64_t>(from.X, end), clip_.Right - 1));
    if (left > right) return;
    std::uint32_t* first = PixelAt(left, y);
    std::uint32_t* const last = first + (right - left);
    if (Pen.Mode == PenMode::pmCopy)
      std::fill(first, last + 1, pen);
    else
      for (; first <= last; ++first) Plot(first, pen);
    Damage(Rect{left, y, right + 1, y + 1});
    return;
  }
  // A dotted line draws every step whose index counted since the last MoveTo is even.
  const auto drawn = [&](std::int64_t i) { return !dotted || ((phase + i) & 1u) == 0; };

  const std::int32_t sx = Sign(dx);
  const std::int32_t sy = Sign(dy);
  std::int64_t first = 0;
  // The steps run from 0 to steps-1, because step "steps" would be the end point, which is left
  // out.
  std::int64_t last = steps - 1;

  if (dx == 0 || dy == 0 || std::llabs(dx) == std::llabs(dy)) {
    // Horizontal, vertical and 45-degree lines: every step moves one pixel along each moving
    // axis, so the visible steps follow directly from the clip rectangle.
    if (!NarrowSteps(from.X, sx, clip_.Left, clip_.Right - 1, first, last)) return;
    if (!NarrowSteps(from.Y, sy, clip_.Top, clip_.Bottom - 1, first, last)) return;
    std::uint32_t* p = PixelAt(static_cast<std::int32_t>(from.X + sx * first),
                               static_cast<std::int32_t>(from.Y + sy * first));
    // Each step moves by one column, one row or both, so the pointer advances by a fixed offset.
    const std::ptrdiff_t advance = sx + sy * surface_.Stride;
    for (std::int64_t i = first; i <= last; ++i, p += advance)
      if (drawn(i)) Plot(p, pen);
    const std::int64_t ax = from.X + sx * first, bx = from.X + sx * last;
    const std::int64_t ay = from.Y + sy * first, by = from.Y + sy * last;
    Damage(Rect{static_cast<std::int32_t>(std::min(ax, bx)),
                static_cast<std::int32_t>(std::min(ay, by)),
                static_cast<std::int32_t>(std::max(ax, bx) + 1),
                static_cast<std::int32_t>(std::max(ay, by) + 1)});
    return;
  }

  // Any other slope: one pixel per step along the major axis, the minor axis rounded to the
  // nearest pixel (halves away from the start).
  const bool xMajor = std::llabs(dx) > std::llabs(dy);
  const std::int64_t minorDelta = xMajor ? dy : dx;
  if (xMajor) {
    if (!NarrowSteps(from.X, sx, clip_.Left, clip_.Right - 1, first, last)) return;
  } else {
    if (!NarrowSteps(from.Y, sy, clip_.Top, clip_.Bottom - 1, first, last)) return;
  }
  // The bounds start inverted so that the first plotted pixel sets each one.
  Rect touched{clip_.Right, clip_.Bottom, clip_.Left, clip_.Top};
  for (std::int64_t i = first; i <= last; ++i) {
    // This rounds i*|minorDelta|/steps to the nearest whole number, with halves going up. Example:
    // with dx 4 and dy 1, steps 0..3 give minor offsets 0, 0, 1, 1.
    const std::int64_t minor = (2 * i * std::llabs(minorDelta) + steps) / (2 * steps);
    const std::int64_t px = xMajor ? from.X + sx * i : from.X + Sign(dx) * minor;
    const std::int64_t py = xMajor ? from.Y + Sign(dy) * minor : from.Y + sy * i;
    // Only the major axis was narrowed, so the minor coordinate can still lie outside the clip.
    if (px < clip_.Left || px >= clip_.Right || py < clip_.Top || py >= clip_.Bottom) continue;
    if (!drawn(i)) continue;
    Plot(PixelAt(static_cast<std::int32_t>(px), static_cast<std::int32_t>(py)), pen);
    touched.Left = std::min(touched.Left, static_cast<std::int32_t>(px));
    touched.Top = std::min(touched.Top, static_cast<std::int32_t>(py));
    touched.Right = std::max(touched.Right, static_cast<std::int32_t>(px) + 1);
    touched.Bottom = std::max(touched.Bottom, static_cast<std::int32_t>(py) + 1);
  }
  Damage(touched);
}

void Canvas::FillRect(const Rect& area, TColor color) {
  FlushBatch();
  if (surface_.Bits == nullptr) return;
  // The area is clipped against clip_, which lies within the surface, so the row pointers stay
  // inside it.
  const Rect r{std::max(area.Left, clip_.Left), std::max(area.Top, clip_.Top),
               std::min(area.Right, clip_.Right), std::min(area.Bottom, clip_.Bottom)};
  if (r.Empty()) return;
  const std::uint32_t pixel = ToPixel(color);
  for (std::int32_t y = r.Top; y < r.Bottom; ++y) {
    std::uint32_t* row = PixelAt(r.Left, y);
    // The fill always copies, whatever the pen mode.
    std::fill(row, row + (r.Right - r.Left), pixel);
  }
  Damage(r);
}

}  // namespace kvx
