#pragma once
// Decoded annotations in the overview: a thin strip at the foot of a channel's row where a
// shown decoder has annotations, and a tick for each search match.
#include <span>

#include "app/form_view.h"
#include "overview/overview_picture.h"

class QPainter;

namespace kvx {

// Height of the strip, in pixels.
inline constexpr int kDecodedStripHeight = 3;

void PaintDecodedMarks(QPainter& painter, const OverviewScale& scale, const OverviewRows& rows,
                       std::span<const DecodedMark> marks);

}  // namespace kvx
