#pragma once
// The time axis along the bottom of the overview: ticks at round times, written as the cursor
// readouts write times, as close together as their texts allow at the picture's width.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "overview/overview_picture.h"

namespace kvx {

struct AxisTick {
  std::int32_t X = 0;  // the picture column where the sample boundary lies
  std::int64_t Sample = 0;
  std::string Text;  // "250.0 us"; a capture without a time base counts samples: "4000"
  friend bool operator==(const AxisTick&, const AxisTick&) = default;
};

// The width in pixels a text takes when drawn.
using TextWidth = std::function<std::int32_t(std::string_view)>;

// Ticks at every multiple of the smallest round step for which neighbouring texts, centred on
// their ticks, keep at least `gap` pixels apart; the first at the start of the capture. Round
// steps are 1, 2 and 5 times a power of ten of seconds that are whole numbers of samples
// (every sampling period is 5 times a power of ten of seconds), or of samples for a capture
// whose frequency index has no time base. None for a picture without samples or columns.
std::vector<AxisTick> TimeAxisTicks(const OverviewScale& scale, std::int32_t frequencyIndex,
                                    std::string_view decimalSeparator, const TextWidth& width,
                                    std::int32_t gap);

}  // namespace kvx
