#pragma once
// Drawing the timing diagram onto a canvas. Shared by the main window's paint and by the
// offscreen rendering of the command-line tool.
#include "capture/trace_segment.h"
#include "platform/canvas.h"
#include "view/color.h"

namespace kvx {

// Draws the segments of one trace that reach into the canvas's clip rectangle, in copy mode
// with the current pen colour, and leaves the pen in not-xor mode. An empty trace leaves the
// pen untouched.
void DrawTrace(Canvas& canvas, const ChannelTrace& trace);

// Draws the nine dotted row separators in a colour derived from the background, then puts the
// pen back to its resting state: not-xor, solid, the lines colour.
void DrawSeparators(Canvas& canvas, const RowSeparators& separators, TColor background,
                    TColor linesColor);

}  // namespace kvx
