#pragma once
#include <cstdint>
#include <span>

#include "capture/row_layout.h"
#include "capture/samples.h"
#include "capture/trace_segment.h"

namespace kvx {

// Rebuilds the eight traces from the samples at one pixel per sample and returns the diagram
// width, N - 1 for N samples. Sample i spans x = i .. i + 1; the last one adds no width and
// shows only through its edge. Every edge runs from the high level down to one pixel below
// the low level, whichever way the level changes. The samples must not be empty.
std::int32_t BuildChannelTraces(std::span<const Sample> samples, const RowLayout& layout,
                                ChannelTraces& traces);

// The nine row separators at their heights, each from x = 0 to x = width.
RowSeparators MakeRowSeparators(const RowLayout& layout, std::int32_t width);

}  // namespace kvx
