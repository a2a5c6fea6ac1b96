#pragma once
// Drawing the overview's picture of a capture: what a window of a given size shows of it apart
// from the frame of the main view and the cursors, which move far more often.
#include <cstdint>
#include <span>

#include "capture/samples.h"
#include "capture/trace_segment.h"
#include "overview/overview_picture.h"
#include "platform/canvas.h"
#include "view/color.h"

namespace kvx {

struct OverviewPicture {
  OverviewScale Scale{0, 0};
  ChannelTraces Traces;
  RowSeparators Separators{};
};

// The picture of the samples for `width` x `height` pixels; no traces when there are no samples.
OverviewPicture BuildOverview(std::span<const Sample> samples, std::int32_t width,
                              std::int32_t height);

// Fills the canvas's surface with the background and draws the picture on it as the main
// diagram draws its own: traces in the lines colour, separators dotted in the colour the
// background gives them.
void PaintOverview(Canvas& canvas, const OverviewPicture& picture, TColor background, TColor lines);

}  // namespace kvx
