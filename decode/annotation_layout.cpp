/*
 * Places a row's annotations on the visible pixels. LayoutRow::Add splits items into spans and
 * zero-width points and records the longest span. LayOutRow finds the first candidate by binary
 * search and walks in start order. It merges each crowded item into the shape before it and picks
 * box texts through ChooseText. LayOutPoints does the same for points, and any marks that touch
 * are joined into one shape.
 */
#include "decode/annotation_layout.h"

#include <algorithm>

namespace kvx::decode {

void LayoutRow::Add(const LayoutItem& item) {
  // Items whose End is not past Start become points; only real spans update LongestSpan.
  if (item.End <= item.Start) {
    Points.push_back(item);
    return;
  }
  Items.push_back(item);
  LongestSpan = std::max(LongestSpan, item.End - item.Start);
}

namespace {

// The text of a box `width` pixels wide.
void ChooseText(Shape& box, std::uint32_t index, const TextWidth& textWidth) {
  // A 40 px box gives a room of 36. Texts are tried longest first, and the first one whose width
  // is 36 or less is chosen.
  const std::int32_t room = box.Right - box.Left - 2 * kTextPadding;
  for (int k = 0;; ++k) {
    const std::int32_t width = textWidth(index, k);
    if (width < 0) break;
    if (width <= room) {
      box.Text = k;
      return;
    }
  }
  // If no text fits, the box shows text 0 elided, but only when the room is at least 14 px, which
  // means a box of at least 18 px.
  if (room >= kMinElidedWidth && textWidth(index, 0) >= 0) {
    box.Text = 0;
    box.Elided = true;
  }
}

}  // namespace

std::vector<Shape> LayOutRow(const LayoutRow& row, std::int32_t zoom, std::int32_t left,
                             std::int32_t right, const TextWidth& textWidth) {
  std::vector<Shape> shapes;
  if (zoom <= 0 || right <= left) return shapes;
  const auto firstSample = static_cast<std::uint64_t>(std::max(left, 0) / zoom);
  // Any item starting more than LongestSpan samples before firstSample ends before the view, so
  // the search can skip it. With left 100, zoom 4 and LongestSpan 10, the search starts at sample
  // 15.
  const std::uint64_t from = firstSample > row.LongestSpan ? firstSample - row.LongestSpan : 0;
  auto item = std::ranges::lower_bound(row.Items, from, {}, &LayoutItem::Start);
  for (; item != row.Items.end(); ++item) {
    const std::int64_t x1 = static_cast<std::int64_t>(item->Start) * zoom;
    if (x1 >= right) break;
    const std::int64_t x2 =
        std::max<std::int64_t>(static_cast<std::int64_t>(item->End) * zoom, x1 + 1);
    // An item that ends left of the view is skipped, but later items may still reach into it.
    if (x2 <= left) continue;
    const auto index = static_cast<std::size_t>(item - row.Items.begin());
    const bool narrow = x2 - x1 < kMinBoxWidth;
    if (!shapes.empty()) {
      Shape& last = shapes.back();
      // Overlapping the shape before, or a narrow one touching a narrow one: one bar.
      const bool crowded =
          x1 < last.Right || (narrow && last.Kind != ShapeKind::Box && x1 <= last.Right + 1);
      if (crowded) {
        last.Right = std::max(last.Right, static_cast<std::int32_t>(x2));
        last.Last = index;
        last.Kind = ShapeKind::Bar;
        last.Text = -1;
        last.Elided = false;
        continue;
      }
    }
    Shape shape;
    shape.Left = static_cast<std::int32_t>(x1);
    shape.Right = static_cast<std::int32_t>(x2);
    shape.First = shape.Last = index;
    shape.Kind = narrow ? ShapeKind::Mark : ShapeKind::Box;
    if (!narrow) ChooseText(shape, item->Index, textWidth);
    shapes.push_back(shape);
  }
  return shapes;
}

std::vector<Shape> LayOutPoints(const LayoutRow& row, std::int32_t zoom, std::int32_t left,
                                std::int32_t right) {
  std::vector<Shape> shapes;
  if (zoom <= 0 || right <= left) return shapes;
  const std::int64_t before = kPointWidth / 2;  // the mark's pixels left of the edge
  const auto firstSample =
      static_cast<std::uint64_t>(std::max<std::int64_t>(left - kPointWidth, 0) / zoom);
  auto point = std::ranges::lower_bound(row.Points, firstSample, {}, &LayoutItem::Start);
  for (; point != row.Points.end(); ++point) {
    const std::int64_t x1 = static_cast<std::int64_t>(point->Start) * zoom - before;
    if (x1 >= right) break;
    const std::int64_t x2 = x1 + kPointWidth;
    if (x2 <= left) continue;
    const auto index = static_cast<std::size_t>(point - row.Points.begin());
    // Points come in start order, so x2 only grows, and taking it as the new Right extends the
    // joined mark.
    if (!shapes.empty() && x1 <= shapes.back().Right) {
      shapes.back().Right = static_cast<std::int32_t>(x2);
      shapes.back().Last = index;
      continue;
    }
    shapes.push_back({static_cast<std::int32_t>(x1), static_cast<std::int32_t>(x2),
                      ShapeKind::Point, index, index, -1, false});
  }
  return shapes;
}

}  // namespace kvx::decode
