#pragma once
// Where a row of decoded annotations goes on the diagram at a zoom and for the visible part of
// it: one shape per annotation wide enough to read, a thin mark for one narrower than a few
// pixels, and one bar for neighbours that crowd, so that shapes never overlap and a pixel
// column never holds more than one. A box carries the longest of its annotation's texts that
// fits (the decoders give long, medium and short forms), else the longest one elided, else none.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

namespace kvx::decode {

// One annotation of a drawn row: its samples [Start, End) and its index in the caller's list.
struct LayoutItem {
  std::uint64_t Start = 0;
  std::uint64_t End = 0;
  std::uint32_t Index = 0;
};

// A row's annotations in start order, with the widest of them, so that one starting far to the
// left of the view but reaching into it is found without looking at all before it. Those that
// span no sample (an I2C start: at an edge) are points, kept apart.
struct LayoutRow {
  std::vector<LayoutItem> Items;
  std::vector<LayoutItem> Points;
  std::uint64_t LongestSpan = 0;
  void Add(const LayoutItem& item);  // in start order
};

enum class ShapeKind { Box, Mark, Bar, Point };

// Paint-box pixels [Left, Right). A Box shows one annotation (First == Last), with Text its
// text to show (-1: none) and Elided whether that text must be cut to fit; a Mark is one
// annotation too narrow to read; a Bar covers the crowded annotations First..Last; a Point
// marks points First..Last (into LayoutRow::Points) that lie within a few pixels.
struct Shape {
  std::int32_t Left = 0;
  std::int32_t Right = 0;
  ShapeKind Kind = ShapeKind::Box;
  std::size_t First = 0;  // into LayoutRow::Items
  std::size_t Last = 0;
  int Text = -1;
  bool Elided = false;
  friend bool operator==(const Shape&, const Shape&) = default;
};

// A box narrower than this is a mark; text keeps this much room on each side.
inline constexpr std::int32_t kMinBoxWidth = 5;
inline constexpr std::int32_t kTextPadding = 2;
// Elided text needs at least this much room, or the box shows none.
inline constexpr std::int32_t kMinElidedWidth = 14;

// The width in pixels of text k (0: the longest) of item `index` (LayoutItem::Index); -1 when
// it has no text k.
using TextWidth = std::function<std::int32_t(std::uint32_t index, int k)>;

// A point's mark is this wide, about the edge between its sample and the one before.
inline constexpr std::int32_t kPointWidth = 3;

// The shapes of the row's annotations that span samples and reach into paint-box x
// [left, right) at `zoom` pixels a sample, left to right, not overlapping.
std::vector<Shape> LayOutRow(const LayoutRow& row, std::int32_t zoom, std::int32_t left,
                             std::int32_t right, const TextWidth& textWidth);

// The marks of the row's points that reach into paint-box x [left, right), left to right; a
// point whose mark would touch the one before joins it. Drawn over the other shapes.
std::vector<Shape> LayOutPoints(const LayoutRow& row, std::int32_t zoom, std::int32_t left,
                                std::int32_t right);

}  // namespace kvx::decode
