#pragma once
// The time and frequency texts of the cursor readouts. A paint-box x (or an x distance) is
// first snapped to a sample boundary, then turned into a time by the sampling period of the
// capture and the zoom, with a unit chosen by size. Texts are UTF-8.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "cursors/cursor_model.h"

namespace kvx {

// x rounded to a sample boundary at `zoom` pixels per sample (zoom > 0): a remainder above
// half a sample goes up to the next boundary, any other down; negative x go toward zero. A
// boundary that would lie past the 32-bit range is not taken: x then goes down.
std::int32_t SnapToSample(std::int32_t x, std::int32_t zoom);

// The time at x (snapped), from the start of the capture: "1.5 us", "16.3840 ms", "-2.5 us".
// A frequency index outside 0..3 is measured in half microseconds and yields only " us".
std::string TimeText(std::int32_t x, std::int32_t frequencyIndex, std::int32_t zoom,
                     std::string_view decimalSeparator);

// The frequency whose period is the distance (snapped): "666.6667 kHz", "1000.0000 Hz", or
// "INF" for a distance that snaps to zero or less.
std::string FrequencyText(std::int32_t distance, std::int32_t frequencyIndex, std::int32_t zoom,
                          std::string_view decimalSeparator);

// The pair panel under a click at x pixels from the left of the status bar. The bounds are
// fixed at the edges of panels 5, 6 and 7 for the widths the window gives its panels; a click
// on a bound hits nothing.
std::optional<CursorPair> PairPanelAt(std::int32_t x);

}  // namespace kvx
