#pragma once
// Drawing a measurement cursor: its flag (letter and box) at the top and its vertical line.
// Every stroke is horizontal, vertical or at 45 degrees and leaves out its end point, so no
// pixel of a whole figure (flag and line) is drawn twice: drawn again with the not-xor pen, the
// figure vanishes and the picture beneath comes back bit for bit.
#include <cstdint>

#include "cursors/cursor_model.h"
#include "platform/canvas.h"

namespace kvx {

// The letter, then the box open to the right that the line at x closes, with the current pen.
void DrawCursorFlag(Canvas& canvas, CursorId cursor, std::int32_t x);

// The line of a cursor at x, from the top down to (not including) y = height.
void DrawCursorLine(Canvas& canvas, std::int32_t x, std::int32_t height);

}  // namespace kvx
