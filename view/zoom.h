#pragma once
// Horizontal zoom: 1, 2, 4 or 8 paint-box pixels per sample. A zoom change rebuilds nothing
// from the samples; every stored x coordinate is multiplied in place by the ratio of the new
// zoom to the one the coordinates are expressed in.
#include <cstdint>
#include <string>

#include "capture/trace_segment.h"

namespace kvx {

inline constexpr std::int32_t kMinZoom = 1;
inline constexpr std::int32_t kMaxZoom = 8;

// ((zoom x 8) div appliedZoom) x 0.125 in single precision: exactly zoom / appliedZoom for the
// zooms in use (0.125 .. 8). appliedZoom must be positive.
float ZoomRatio(std::int32_t zoom, std::int32_t appliedZoom);

// x times ratio, truncated toward zero and held to the 32-bit range. Exact for every ratio
// that is a power of two (all ratios of the zooms in use), so coordinates made at one pixel
// per sample come back unchanged when the zoom returns; any other ratio is applied in double.
// ratio must not be NaN.
std::int32_t RescaleX(std::int32_t x, float ratio);

// Rescales X1 and X2 of every trace segment and X2 of every separator (the separators all
// start at x = 0). Y coordinates are left alone.
void RescaleDiagram(ChannelTraces& traces, RowSeparators& separators, float ratio);

// Status panel 0: three blanks, the zoom, then "00%" ("   400%" at zoom 4).
std::string ZoomPanelText(std::int32_t zoom);

}  // namespace kvx
