#pragma once
// The text that describes a pulse under the pointer, in the words and units of the cursor
// readouts:
//   "Ch. 3: high, 12.5 us"
//   "period 25.0 us (40.0000 kHz), duty 50 %"
// A width that is only a lower bound (the pulse reaches the start or the end of the capture) is
// marked "≥"; the second line is left out when the period is not known. A capture whose
// frequency index is none of the four known ones has no time base: its texts count samples.
#include <cstdint>
#include <string>
#include <string_view>

#include "measure/pulse_index.h"

namespace kvx {

// Marks a width that is only a lower bound.
inline constexpr std::string_view kAtLeastSign = "\u2265";

// `channel` is the channel index (0 = channel 1). UTF-8, lines separated by "\n".
std::string PulseText(int channel, const Pulse& pulse, std::int32_t frequencyIndex,
                      std::string_view decimalSeparator);

}  // namespace kvx
