/*
 * Draws a cursor's flag and line from fixed tables of strokes. Each stroke is stored as offsets
 * from the cursor's x, so a single table serves any position. A flag is made of the cursor's
 * letter followed by the shared box.
 */
#include "cursors/cursor_figure.h"

#include <array>
#include <span>

namespace kvx {
namespace {

// Offsets from the cursor line's x; y counts from the top of the paint box.
struct Stroke {
  std::int32_t FromDx, FromY, ToDx, ToY;
};

// For example, at x = 100 the first stroke of X runs from (90, 3) to (98, 11).
constexpr std::array<Stroke, 2> kLetterX{{{-10, 3, -2, 11}, {-10, 10, -2, 2}}};
constexpr std::array<Stroke, 3> kLetterY{{{-10, 3, -5, 8}, {-2, 3, -6, 7}, {-6, 8, -6, 11}}};
constexpr std::array<Stroke, 3> kLetterZ{{{-10, 3, -2, 3}, {-10, 10, -2, 10}, {-9, 9, -3, 3}}};
// The box has its top and bottom edges from dx -13 to 0 and its left side at dx -13. The cursor
// line at dx 0 closes it on the right.
constexpr std::array<Stroke, 3> kFlagBox{{{-13, 1, 0, 1}, {-13, 2, -13, 12}, {-13, 12, 0, 12}}};

std::span<const Stroke> LetterOf(CursorId cursor) {
  switch (cursor) {
    case CursorId::X: return kLetterX;
    case CursorId::Y: return kLetterY;
    // Z is picked after the switch, so every value returns.
    case CursorId::Z: break;
  }
  return kLetterZ;
}

void DrawStrokes(Canvas& canvas, std::span<const Stroke> strokes, std::int32_t x) {
  for (const Stroke& s : strokes) {
    canvas.MoveTo(x + s.FromDx, s.FromY);
    canvas.LineTo(x + s.ToDx, s.ToY);
  }
}

}  // namespace

void DrawCursorFlag(Canvas& canvas, CursorId cursor, std::int32_t x) {
  DrawStrokes(canvas, LetterOf(cursor), x);
  DrawStrokes(canvas, kFlagBox, x);
}

void DrawCursorLine(Canvas& canvas, std::int32_t x, std::int32_t height) {
  canvas.MoveTo(x, 0);
  canvas.LineTo(x, height);
}

}  // namespace kvx
